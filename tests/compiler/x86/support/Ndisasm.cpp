/*
 * Gets ndisasm's reading of a byte vector through a temporary file and a pipe. Disassemble writes
 * the bytes out, builds the command line from the mode, the skip ranges and the sync points, has
 * RunCommand collect the whole listing, then parses it line by line into entries. Failure to
 * create or fill the file, or to open the pipe, is thrown as std::runtime_error.
 */
#include "Ndisasm.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace x86test {

namespace {

std::string RunCommand(const std::string& command) {
  // With pclose as the deleter the pipe is closed on every way out, an exception from append
  // included.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) output.append(buffer, n);
  return output;
}

}  // namespace

std::vector<DisassembledLine> Disassemble(const std::vector<std::uint8_t>& bytes, bool bits32,
                                          const std::vector<SkipRange>& skip,
                                          const std::vector<std::uint32_t>& syncPoints) {
  char path[] = "/tmp/k32-ndisasm-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error("cannot create a temporary file");
  // A short write counts as a failure too: ndisasm would otherwise list only part of the code.
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  if (!written) {
    unlink(path);
    throw std::runtime_error("cannot write a temporary file");
  }
  std::ostringstream command;
  command << "ndisasm -b " << (bits32 ? 32 : 16);
  for (const SkipRange& range : skip) command << " -k " << range.offset << "," << range.length;
  for (std::uint32_t point : syncPoints) command << " -s " << point;
  command << " " << path;
  const std::string output = RunCommand(command.str());
  unlink(path);

  std::vector<DisassembledLine> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == ' ') {
      // The rest of a long instruction's bytes: "         -1234".
      const std::size_t dash = line.find('-');
      // The digits after the dash extend the previous entry: "C7061234" followed by "-5678"
      // becomes "C70612345678".
      if (dash != std::string::npos && !lines.empty()) lines.back().hex += line.substr(dash + 1);
      continue;
    }
    std::istringstream fields(line);
    DisassembledLine entry;
    std::string offset;
    fields >> offset >> entry.hex;
    entry.offset = static_cast<std::uint32_t>(std::stoul(offset, nullptr, 16));
    std::getline(fields, entry.text);
    const std::size_t start = entry.text.find_first_not_of(' ');
    entry.text = start == std::string::npos ? "" : entry.text.substr(start);
    // For a skipped range ndisasm prints the offset and then "skipping", so that word lands in the
    // hex field and marks a line that is no instruction.
    if (entry.hex == "skipping") continue;
    lines.push_back(entry);
  }
  return lines;
}

std::string JoinText(const std::vector<DisassembledLine>& lines) {
  std::string joined;
  for (const DisassembledLine& line : lines) {
    if (!joined.empty()) joined += "; ";
    joined += line.text;
  }
  return joined;
}

}  // namespace x86test
