/*
 * Picks a two- or three-letter language code by passing the stored override, then the environment
 * variables, through one normaliser.
 */
#include "engine/core/application.h"

#include <cctype>
#include <cstdlib>

namespace qs {

void Application::setLanguageOverride(const std::string& code) { langOverride_ = code; }

std::string Application::LanguageCode(const std::string& locale) {
  std::string code;
  for (char ch : locale) {
    if (ch == '_' || ch == '-' || ch == '.' || ch == '@') break;
    if (!std::isalpha(static_cast<unsigned char>(ch))) return "";
    code += char(std::tolower(static_cast<unsigned char>(ch)));
  }
  // "C" leaves one letter and "POSIX" five, so length alone turns both away.
  if (code.size() < 2 || code.size() > 3) return "";
  return code;
}

std::string Application::systemLanguage() {
  // An override that yields no code falls through to the environment.
  if (!langOverride_.empty()) {
    const std::string c = LanguageCode(langOverride_);
    if (!c.empty()) return c;
  }
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    // The first variable that is set decides, as for any program; "C" means no language.
    const std::string c = LanguageCode(v);
    return c.empty() ? "en" : c;
  }
  return "en";
}

}  // namespace qs
