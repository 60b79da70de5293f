/*
 * Turns a POSIX- or BCP 47-style locale name into a Windows language id by looking it up in a
 * table sorted by name. WindowsLanguageId normalises the name: it drops the codeset and modifier,
 * lower-cases it and turns '-' into '_'. It then tries the full language_territory key, then the
 * language alone, and otherwise falls back to kLanguageEnglishUS. Find uses a binary search, so
 * the table has to stay sorted in std::string order.
 */
#include "font/language_ids.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace ovl {

namespace {

// Name is compared as a string, so its case and separator must match the key that
// WindowsLanguageId builds.
struct TLanguage {
    const char* Name;  // language, or language_TERRITORY, in lower case
    uint16_t Id;
};

// Sorted by name for the binary search (checked by the tests).
constexpr TLanguage kLanguages[] = {
    {"af", 0x0436},    {"af_za", 0x0436}, {"am", 0x045E},    {"ar", 0x0401},    {"ar_ae", 0x3801}, {"ar_bh", 0x3C01},
    {"ar_dz", 0x1401}, {"ar_eg", 0x0C01}, {"ar_iq", 0x0801}, {"ar_jo", 0x2C01}, {"ar_kw", 0x3401}, {"ar_lb", 0x3001},
    {"ar_ly", 0x1001}, {"ar_ma", 0x1801}, {"ar_om", 0x2001}, {"ar_qa", 0x4001}, {"ar_sa", 0x0401}, {"ar_sy", 0x2801},
    {"ar_tn", 0x1C01}, {"ar_ye", 0x2401}, {"as", 0x044D},    {"az", 0x042C},    {"be", 0x0423},    {"bg", 0x0402},
    {"bn", 0x0445},    {"bn_bd", 0x0845}, {"bn_in", 0x0445}, {"br", 0x047E},    {"bs", 0x141A},    {"ca", 0x0403},
    {"cs", 0x0405},    {"cy", 0x0452},    {"da", 0x0406},    {"de", 0x0407},    {"de_at", 0x0C07}, {"de_ch", 0x0807},
    {"de_de", 0x0407}, {"de_li", 0x1407}, {"de_lu", 0x1007}, {"el", 0x0408},    {"en", 0x0409},    {"en_au", 0x0C09},
    {"en_bz", 0x2809}, {"en_ca", 0x1009}, {"en_gb", 0x0809}, {"en_ie", 0x1809}, {"en_in", 0x4009}, {"en_jm", 0x2009},
    {"en_my", 0x4409}, {"en_nz", 0x1409}, {"en_ph", 0x3409}, {"en_sg", 0x4809}, {"en_tt", 0x2C09}, {"en_us", 0x0409},
    {"en_za", 0x1C09}, {"en_zw", 0x3009}, {"es", 0x0C0A},    {"es_ar", 0x2C0A}, {"es_bo", 0x400A}, {"es_cl", 0x340A},
    {"es_co", 0x240A}, {"es_cr", 0x140A}, {"es_do", 0x1C0A}, {"es_ec", 0x300A}, {"es_es", 0x0C0A}, {"es_gt", 0x100A},
    {"es_hn", 0x480A}, {"es_mx", 0x080A}, {"es_ni", 0x4C0A}, {"es_pa", 0x180A}, {"es_pe", 0x280A}, {"es_pr", 0x500A},
    {"es_py", 0x3C0A}, {"es_sv", 0x440A}, {"es_us", 0x540A}, {"es_uy", 0x380A}, {"es_ve", 0x200A}, {"et", 0x0425},
    {"eu", 0x042D},    {"fa", 0x0429},    {"fi", 0x040B},    {"fil", 0x0464},   {"fo", 0x0438},    {"fr", 0x040C},
    {"fr_be", 0x080C}, {"fr_ca", 0x0C0C}, {"fr_ch", 0x100C}, {"fr_fr", 0x040C}, {"fr_lu", 0x140C}, {"fr_mc", 0x180C},
    {"fy", 0x0462},    {"ga", 0x083C},    {"gd", 0x0491},    {"gl", 0x0456},    {"gu", 0x0447},    {"he", 0x040D},
    {"hi", 0x0439},    {"hr", 0x041A},    {"hr_ba", 0x101A}, {"hu", 0x040E},    {"hy", 0x042B},    {"id", 0x0421},
    {"ig", 0x0470},    {"is", 0x040F},    {"it", 0x0410},    {"it_ch", 0x0810}, {"it_it", 0x0410}, {"iu", 0x045D},
    {"ja", 0x0411},    {"ka", 0x0437},    {"kk", 0x043F},    {"kl", 0x046F},    {"km", 0x0453},    {"kn", 0x044B},
    {"ko", 0x0412},    {"ky", 0x0440},    {"lb", 0x046E},    {"lo", 0x0454},    {"lt", 0x0427},    {"lv", 0x0426},
    {"mi", 0x0481},    {"mk", 0x042F},    {"ml", 0x044C},    {"mn", 0x0450},    {"mr", 0x044E},    {"ms", 0x043E},
    {"ms_bn", 0x083E}, {"mt", 0x043A},    {"nb", 0x0414},    {"ne", 0x0461},    {"nl", 0x0413},    {"nl_be", 0x0813},
    {"nl_nl", 0x0413}, {"nn", 0x0814},    {"no", 0x0414},    {"oc", 0x0482},    {"or", 0x0448},    {"pa", 0x0446},
    {"pl", 0x0415},    {"ps", 0x0463},    {"pt", 0x0816},    {"pt_br", 0x0416}, {"pt_pt", 0x0816}, {"rm", 0x0417},
    {"ro", 0x0418},    {"ru", 0x0419},    {"rw", 0x0487},    {"sa", 0x044F},    {"si", 0x045B},    {"sk", 0x041B},
    {"sl", 0x0424},    {"sq", 0x041C},    {"sr", 0x0C1A},    {"sv", 0x041D},    {"sv_fi", 0x081D}, {"sw", 0x0441},
    {"ta", 0x0449},    {"te", 0x044A},    {"tg", 0x0428},    {"th", 0x041E},    {"tk", 0x0442},    {"tn", 0x0432},
    {"tr", 0x041F},    {"tt", 0x0444},    {"ug", 0x0480},    {"uk", 0x0422},    {"ur", 0x0420},    {"uz", 0x0443},
    {"vi", 0x042A},    {"wo", 0x0488},    {"xh", 0x0434},    {"yo", 0x046A},    {"zh", 0x0804},    {"zh_cn", 0x0804},
    {"zh_hk", 0x0C04}, {"zh_mo", 0x1404}, {"zh_sg", 0x1004}, {"zh_tw", 0x0404}, {"zu", 0x0435},
};

// lower_bound finds the first entry not less than the key, and only an exact name match counts, so
// "en_xx" never takes a neighbouring entry. An empty key stops at the first entry, which does not
// match. id is written only on success.
bool Find(const std::string& key, uint16_t& id) {
    const auto* end = std::end(kLanguages);
    const auto* it = std::lower_bound(std::begin(kLanguages), end, key,
                                      [](const TLanguage& l, const std::string& k) { return l.Name < k; });
    if (it == end || it->Name != key)
        return false;
    id = it->Id;
    return true;
}

}  // namespace

uint16_t WindowsLanguageId(std::string_view localeName) {
    // "ll_TT.codeset@modifier": the codeset and modifier never change the id
    // (the Latin and Cyrillic Serbian ids differ only below the language).
    const size_t cut = localeName.find_first_of(".@");
    // "sr_RS@latin" becomes "sr_RS" and "de_DE.UTF-8" becomes "de_DE". With neither character
    // present, find_first_of gives npos and substr keeps the whole name.
    localeName = localeName.substr(0, cut);
    // Casting to unsigned char before tolower keeps bytes above 127 valid arguments. Because '-'
    // becomes '_', "pt-BR" and "pt_BR" both give the key "pt_br".
    std::string key;
    for (char c : localeName)
        key += c == '-' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
    // Find leaves id unchanged on a miss; the fallback below returns the constant directly.
    uint16_t id = kLanguageEnglishUS;
    if (Find(key, id))
        return id;
    // The language alone: "sr_rs" is not listed, so "sr" is tried and its id is returned. "C",
    // "POSIX" and any unlisted name without '_' reach the default.
    const size_t sep = key.find('_');
    if (sep != std::string::npos && Find(key.substr(0, sep), id))
        return id;
    return kLanguageEnglishUS;
}

}  // namespace ovl
