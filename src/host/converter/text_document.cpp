#include "host/converter/text_document.h"

#include <filesystem>

namespace paginex::converter {

std::string PrepareDocument(const DocumentOptions& options, const std::string& input,
                            DocumentSource& source) {
  const bool substitute = options.conversion.substitute;
  std::string title;
  if (options.title) {
    title = *options.title;
  } else if (input != "-") {
    title = std::filesystem::path(input).filename().string();
  }
  // The default title is the file name, which the author may not have
  // chosen with the header row in mind.
  const std::string hint = options.title ? "" : " (the file name of TEXT): give a --title";
  const ConvertedLine converted = ConvertLine(title, substitute);
  if (!converted.refusal.empty()) return "title: " + converted.refusal + hint;
  if (std::string problem = TitleProblem(converted.bytes); !problem.empty()) return problem + hint;
  source.title = converted.bytes;

  if (options.notice) {
    source.notice.clear();
    for (const std::string& line : *options.notice) {
      const ConvertedLine notice_line = ConvertLine(line, substitute);
      if (!notice_line.refusal.empty()) return "notice: " + notice_line.refusal;
      source.notice.emplace_back(notice_line.bytes.begin(), notice_line.bytes.end());
    }
  }
  if (std::string problem = NoticeProblem(source.notice); !problem.empty()) return problem;
  source.attribute = options.attribute;
  return {};
}

std::string ConvertDocumentText(std::span<const uint8_t> text, const ConversionOptions& options,
                                DocumentSource& source, std::vector<std::string>& warnings) {
  Conversion conversion = ConvertText(text, options);
  if (!conversion.refusal.empty()) return conversion.refusal;
  if (std::string problem = TextProblem(conversion.text); !problem.empty()) return problem;
  for (std::string& warning : EscapeWarnings(conversion)) warnings.push_back(std::move(warning));
  warnings.insert(warnings.end(), conversion.warnings.begin(), conversion.warnings.end());
  source.text = std::move(conversion.text);
  return {};
}

}  // namespace paginex::converter
