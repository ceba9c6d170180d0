/*
 * Moves the policy to the head of the settings and drops both locks.
 */
#include "JournalPlaces.h"

JournalPlaces JournalPlaces::WithoutLock() const
{
    JournalPlaces places = *this;
    places.machine = {};
    if (!places.policy.path.isEmpty())
        places.settings.prepend(places.policy);
    places.policy = {};
    return places;
}
