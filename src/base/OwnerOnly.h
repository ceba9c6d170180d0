#pragma once

class QString;

// Makes a file or folder the user's alone, as the journal keeps its spool: on Linux mode 0700 for a folder
// and 0600 for a file; on Windows an access list of its own, not taken from the folder above, that gives the
// user who runs the program, the system and the administrators full control and nobody else anything, and
// that a folder hands on to what is made in it later (SQLite's companion files). False when it could not be
// set; the file is then as it was.
bool MakeOwnerOnly(const QString &path);
