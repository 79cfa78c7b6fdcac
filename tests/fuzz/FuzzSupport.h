#pragma once
// What the fuzz targets share: a scratch folder, writing the input to a file,
// and blocks for the unzip library that answer every question.
#include "engine/EngineContract.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kavo::fuzz {

// A folder of this process under TMPDIR, made on first use.
const std::string &scratch();

// Writes the bytes to path; false when it cannot.
bool writeInput(const std::string &path, const uint8_t *data, size_t size);

// A block for kvunzip whose callbacks answer Yes and never cancel.
engine::UnzipBlock unzipBlock(int32_t action, const char *zip, engine::TUnzipItemInfo *info);

} // namespace kavo::fuzz
