#include "JournalPlaces.h"

JournalPlaces JournalPlaces::WithoutLock() const
{
    JournalPlaces places = *this;
    places.machine = {};
    return places;
}
