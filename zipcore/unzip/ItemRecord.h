#pragma once
// Filling the 310-byte member record.
#include "engine/EngineContract.h"
#include "zipcore/CentralDirectory.h"

namespace kavo::unzip {

void fillItemRecord(const zip::CentralDirectory &dir, size_t index, kavo::engine::TUnzipItemInfo &out);

// The record's attribute word of member index: MS-DOS attributes in the low
// byte (exactly 0x30 for a folder), 0x8000 when encrypted.
int32_t itemAttributes(const zip::CentralDirectory &dir, size_t index);

} // namespace kavo::unzip
