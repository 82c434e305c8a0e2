// The H8S table of output generators: the shared ones, those every target
// writes, and the Hitachi's own END; the element table's rules say which
// elements reach them.
#include "compiler/h8s/LadderHitachiCompiler.h"

using namespace generator;
using H = LadderHitachiCompiler;

const GeneratorTable& LadderHitachiCompiler::Generators() const {
  static constexpr GeneratorTable kTable{
      kSharedGenerators,
      kTargetGenerators<H>,
      {Of(GeneratorKind::ProgramFlow, FlowStep::End, Row<&H::compile_end>)},
  };
  return kTable;
}
