// Anchors the keystone library until its first sources land.
