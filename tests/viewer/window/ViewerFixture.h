#pragma once

#include "JournalFixture.h"
#include "TestFileOnDisk.h"
#include "viewer/core/TestCatalog.h"
