#pragma once
// Case conversion of texts: a text is split into words at the symbols
// " . / _ \ -" and, unless it is all caps, before every upper-case A-Z; the words
// are then re-cased and joined.

#include <string>
#include <string_view>
#include <vector>

namespace sprig {

class SprigRecase {
public:
    explicit SprigRecase(std::string_view text);
    const std::vector<std::string>& words() const { return words_; }

private:
    std::vector<std::string> words_;
};

struct StringRecase {
    static std::string snakeCase(std::string_view text);
    static std::string dotCase(std::string_view text);
    static std::string pathCase(std::string_view text);
    static std::string paramCase(std::string_view text);
    static std::string constantCase(std::string_view text);
    static std::string pascalCase(std::string_view text);
    static std::string titleCase(std::string_view text);
    static std::string headerCase(std::string_view text);
    static std::string camelCase(std::string_view text);
    static std::string sentenceCase(std::string_view text);
};

}  // namespace sprig
