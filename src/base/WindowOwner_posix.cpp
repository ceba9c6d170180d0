/*
 * Answers no, so later windows here stand apart from the main one.
 */
#include "WindowOwner.h"

bool WindowsOwnedByMainWindow()
{
    return false;
}
