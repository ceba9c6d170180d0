#pragma once

#include <QString>

class QIODevice;

// How the journal identifies a test: the SHA-256 of the test file's bytes, as lower-case hex. The PC writes
// it with each attempt and the teacher's view finds the test file by it, so both must hash alike.
// Reads the device from its start to its end; empty when it cannot be read to the end.
QString TestFileSha256(QIODevice &file);
