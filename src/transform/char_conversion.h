// Menu key 'C': every byte of the file found in one string is replaced by the byte at the same
// place of another. A built-in pair turns the accented letters and a few signs of Windows-1252
// text into code page 437; the user may add bytes of his own.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace zorva {

// Windows-1252 accented letters and signs, and their code page 437 forms, matched by place. Both
// È and É become É (code page 437 has no È); the degree sign becomes the masculine ordinal.
inline constexpr std::string_view DefaultConversionFrom =
    "\xE0\xE8\xEC\xF2\xF9\xE9\xF3\xC8\xC9\xFA\xED\xEF\xB0\xAA\xAB\xBB\x92";
inline constexpr std::string_view DefaultConversionTo =
    "\x85\x8A\x8D\x95\x97\x82\xA2\x90\x90\xA3\xA1\x8B\xA7\xA6\xAE\xAF'";

// The pair in force for a run of 'C' (capacity 255 each): each byte of ConversionFrom becomes the
// byte at its place in ConversionTo.
struct ConversionSettings {
  std::string ConversionFrom;
  std::string ConversionTo;
};

// Offers the built-in pair, then takes bytes of the user's own to add to it.
ConversionSettings AskConversionSettings(const ConversionSettings& last);

// Only the places both strings have take part; where a byte stands more than once in `from` its
// first place wins, and a converted byte is never converted again.
void ConvertChars(std::string& text, std::string_view from, std::string_view to);

// Shows the pair and asks whether to use it; on yes appends it to all_from and all_to.
void AskConversion(std::string_view from, std::string_view to, std::string& all_from, std::string& all_to);

void ConvertCharacters(TextReader& in, TextWriter& out, const ConversionSettings& settings);  // 'C'

}  // namespace zorva
