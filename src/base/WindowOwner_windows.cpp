/*
 * Answers yes, so later windows here belong to the main one.
 */
#include "WindowOwner.h"

bool WindowsOwnedByMainWindow()
{
    return true;
}
