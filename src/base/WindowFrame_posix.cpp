#include "WindowFrame.h"

QMargins WindowFrame(std::uintptr_t)
{
    return {};
}
