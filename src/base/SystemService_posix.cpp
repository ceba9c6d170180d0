#include "SystemService.h"

int RunSystemService(const QString &, const std::function<int()> &work)
{
    // systemd starts the program as any other and hears of its end from the process itself.
    return work();
}
