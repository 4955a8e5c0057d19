#pragma once
// Typed SQLite layer: one worker thread per database, table descriptions,
// prepared statements, change notifications and watches.
