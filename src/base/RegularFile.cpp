/*
 * Moving hands the handle on and leaves the source Closed, so only one object closes it.
 */
#include "RegularFile.h"

#include <utility>

RegularFile::~RegularFile()
{
    Close();
}

RegularFile::RegularFile(RegularFile &&other) noexcept
    : m_handle(std::exchange(other.m_handle, Closed))
{ }

RegularFile &RegularFile::operator=(RegularFile &&other) noexcept
{
    // Moving onto itself must keep the file open.
    if (this != &other) {
        Close();
        m_handle = std::exchange(other.m_handle, Closed);
    }
    return *this;
}
