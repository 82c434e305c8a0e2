#include "instructions/InstructionFamilies.h"

namespace Korvane32 {

const std::vector<InstructionFamily>& ProgramFlowFamilies() {
  static const std::vector<InstructionFamily> families;
  return families;
}

}  // namespace Korvane32
