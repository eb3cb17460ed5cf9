/*
 * Gives the current local time as text in two forms. The first is the user's locale date and time,
 * converted to UTF-8, with the C locale's form as a fallback. The second is a fixed form meant for
 * file names.
 */
#include "LocalTime.h"

#include <ctime>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace Platform {
namespace {

std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string Format(const std::tm& when, locale_t locale)
{
    char text[256];
    // strftime_l returns 0 when the text does not fit, which leaves an empty string here.
    const std::size_t length = strftime_l(text, sizeof text, "%x %X", &when, locale);
    return std::string(text, length);
}

// The locale's own bytes as UTF-8; empty when they cannot be converted.
std::string ToUtf8(const std::string& text, const char* codeset)
{
    // ANSI_X3.4-1968 is glibc's name for ASCII, and ASCII bytes are already UTF-8.
    if (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0) return text;
    iconv_t cd = iconv_open("UTF-8", codeset);
    if (cd == iconv_t(-1)) return {};
    // If this room runs out, iconv fails, and the caller falls back to the plain form.
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size(), outLeft = out.size();
    char* dst = out.data();
    const bool converted = iconv(cd, &in, &inLeft, &dst, &outLeft) != std::size_t(-1);
    iconv_close(cd);
    if (!converted) return {};
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

std::string LocalDateTimeText()
{
    const std::tm now = LocalNow();
    // "" takes the time and character-set categories from the environment; LC_CTYPE is needed so
    // that CODESET names the locale's encoding.
    locale_t user = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", locale_t(0));
    if (user == locale_t(0)) return PlainDateTimeText();
    const std::string text = ToUtf8(Format(now, user), nl_langinfo_l(CODESET, user));
    freelocale(user);
    // An empty result covers both a failed conversion and an empty format.
    return text.empty() ? PlainDateTimeText() : text;
}

std::string PlainDateTimeText()
{
    locale_t plain = newlocale(LC_TIME_MASK, "C", locale_t(0));
    if (plain == locale_t(0)) throw std::runtime_error("no C locale");
    const std::string text = Format(LocalNow(), plain);
    freelocale(plain);
    return text;
}

std::string FileNameDateTime()
{
    const std::tm local = LocalNow();
    char text[32];
    // Fixed-width fields sort in time order and contain no ':' or '/'.
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
    return std::string(text, length);
}

}  // namespace Platform
