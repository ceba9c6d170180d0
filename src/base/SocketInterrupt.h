#pragma once

#include <cstdint>

// Ends every read and write on a connected socket at once, from any thread: a call blocked on it returns with
// an error. Used to bound a network step whose peer accepted the connection and then stopped answering.
void InterruptSocket(std::intptr_t socket);
