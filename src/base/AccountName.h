#pragma once

#include <QString>

// The name of the account the process runs as, as the system knows it; empty when the system has none for it.
QString AccountName();
