// Anchors the preview library until its first sources land.
