// The host's block table (request 512) and underlying table (request 2048), fetched once per
// process and kept until FORMULA_Uninit hands them back.
#pragma once

#include "engine/HostRequest.h"

// Returns the cached block table, asking the host first while none is cached. A non-null
// answer is recorded in the kept-buffer list and published under the compile lock.
void* FetchBlockTable(HostRequest& host);
// The same for the underlying table.
void* FetchUnderlyingTable(HostRequest& host);
