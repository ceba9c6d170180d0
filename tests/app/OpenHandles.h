#pragma once

// How many files this process holds open: its descriptors on POSIX, its handles on Windows. Compared before
// and after, never as a number of its own: the toolkit and the system keep some open for themselves.
long OpenHandleCount();
