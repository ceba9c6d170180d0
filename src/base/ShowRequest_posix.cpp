/*
 * Answers None without asking the system, so callers need no platform check.
 */
#include "ShowRequest.h"

ShowRequest StartupShowRequest()
{
    return ShowRequest::None;
}
