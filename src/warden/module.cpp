// Anchors the warden library until its first sources land.
