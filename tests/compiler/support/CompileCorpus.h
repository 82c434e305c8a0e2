#pragma once
// The compiled-file corpus: with K32_CORPUS_DIR set, every compiled logic
// file and event-log index a test produces is copied under that folder, named
// by the test and the order in which the test produced it, so that the
// outputs of two builds can be compared file by file
// (scripts/compile-corpus.sh). Without the variable nothing happens.
#include <filesystem>

namespace testsupport {

// Keeps a copy of `file` when it exists.
void KeepCompiledFile(const std::filesystem::path& file);
// Keeps every compiled file (".LLO", ".LOG") lying under `folder`; it runs
// as each temporary folder of a test that links this is removed.
void KeepCompiledFilesIn(const std::filesystem::path& folder);

}  // namespace testsupport
