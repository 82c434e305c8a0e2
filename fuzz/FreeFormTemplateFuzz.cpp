// Free-form display templates: read, each page's text cut out, and every
// field's value formatted with the field's own (user-written) format.
#include "FuzzTarget.h"
#include "monitor/FreeFormFormat.h"
#include "monitor/FreeFormTemplate.h"

K32_FUZZ_TARGET(freeform_template) {
  using namespace Korvane32;
  const std::uint16_t first = input.Word();
  const std::uint16_t second = input.Word();
  const std::string_view bytes = input.Text();
  const FreeFormTemplate read = ReadTemplate(bytes, nullptr);
  for (int page = 0; page <= read.pageBreaks && page < 8; ++page) (void)TemplatePageText(bytes, page);
  for (int n = 0; n <= read.maxField && n < FreeFormTemplate::kFields; ++n) {
    const FreeFormField& field = read.fields[n];
    if (field.page < 0 || field.parameter.kind == 0) continue;
    (void)FormatFieldValue(field.format, field.text, RawFieldValue(field.parameter, first, second));
  }
}
