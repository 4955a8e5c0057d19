// Anchors the store library until its first sources land.
