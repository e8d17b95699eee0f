// The colour names a style sheet may use, and their colours.
#include <strings.h>
#include <cstring>

#include "theme/style_sheet_values.h"

namespace {

// A fixed table pairs colour names with their values, and one lookup walks it from the top and
// turns the hit into an opaque style colour. The entries need no sorted order, since the search is
// linear and compares whole names without regard to case. A name that is not in the table is no
// error: it yields an empty colour.
struct named {
  const char* name;
  // Red is in the high byte, the reverse of a COLORREF, so a value from here must not be passed on
  // as one.
  uint32_t rgb;  // 0xRRGGBB
};

// Cream and MintCream have the same colour, and Gray is the X11 grey.
constexpr named kColours[] = {
    {"Snow", 0xFFFAFA},
    {"GhostWhite", 0xF8F8FF},
    {"AntiqueWhite", 0xFAEBD7},
    {"Cream", 0xFFFBF0},
    {"MintCream", 0xFFFBF0},
    {"Peachpuff", 0xFFDAB9},
    {"NavajoWhite", 0xFFDEAD},
    {"Cornsilk", 0xFFF8DC},
    {"Ivory", 0xFFFFF0},
    {"LemonChiffon", 0xFFFACD},
    {"Seashell", 0xFFF5EE},
    {"Honeydew", 0xF0FFF0},
    {"Azure", 0xF0FFFF},
    {"Lavender", 0xE6E6FA},
    {"LavenderBlush", 0xFFF0F5},
    {"MistyRose", 0xFFE4E1},
    {"White", 0xFFFFFF},
    {"Black", 0x000000},
    {"DimGray", 0x696969},
    {"SlateGray", 0x708090},
    {"LightSlateGray", 0x778899},
    {"Gray", 0xBEBEBE},
    {"LightGray", 0xC0C0C0},
    {"MediumGray", 0xA0A0A4},
    {"DarkGray", 0x808080},
    {"MidnightBlue", 0x191970},
    {"DarkBlue", 0x000080},
    {"Cornflower", 0x6495ED},
    {"SlateBlue", 0x6A5ACD},
    {"LightSlateBlue", 0x8470FF},
    {"RoyalBlue", 0x4169E1},
    {"Blue", 0x0000FF},
    {"SkyBlue", 0x87CEEB},
    {"LightSkyBlue", 0x87CEFA},
    {"SteelBlue", 0x4682B4},
    {"LightSteelBlue", 0xB0C4DE},
    {"LightBlue", 0xA6CAF0},
    {"PowderBlue", 0xB0E0E6},
    {"PaleTurquoise", 0xAFEEEE},
    {"Turquoise", 0x40E0D0},
    {"Cyan", 0x00FFFF},
    {"LightCyan", 0xE0FFFF},
    {"DarkCyan", 0x008080},
    {"CadetBlue", 0x5F9EA0},
    {"Aquamarine", 0x7FFFD4},
    {"Seagreen", 0x54FF9F},
    {"LightSeagreen", 0x20B2AA},
    {"PaleGreen", 0x98FB98},
    {"SpringGreen", 0x00FF7F},
    {"LawnGreen", 0x7CFC00},
    {"Green", 0x00FF00},
    {"MediumGreen", 0xC0DCC0},
    {"DarkGreen", 0x008000},
    {"Chartreuse", 0x7FFF00},
    {"GreenYellow", 0xADFF2F},
    {"LimeGreen", 0x32CD32},
    {"YellowGreen", 0x9ACD32},
    {"ForestGreen", 0x228B22},
    {"PaleGoldenrod", 0xEEE8AA},
    {"LightGoldenrodYellow", 0xFAFAD2},
    {"LightYellow", 0xFFFFE0},
    {"Yellow", 0xFFFF00},
    {"DarkYellow", 0x808000},
    {"Gold", 0xFFD700},
    {"LightGoldenrod", 0xFFEC8B},
    {"Goldenrod", 0xDAA520},
    {"BurlyWood", 0xDEB887},
    {"RosyBrown", 0xBC8F8F},
    {"SaddleBrown", 0x8B4513},
    {"Sienna", 0xA0522D},
    {"Beige", 0xF5F5DC},
    {"Wheat", 0xF5DEB3},
    {"Tan", 0xD2B48C},
    {"Chocolate", 0xD2691E},
    {"Firebrick", 0xB22222},
    {"Brown", 0xA52A2A},
    {"Salmon", 0xFA8072},
    {"LightSalmon", 0xFFA07A},
    {"Orange", 0xFFA500},
    {"Coral", 0xFF7F50},
    {"LightCoral", 0xF08080},
    {"OrangeRed", 0xFF4500},
    {"Red", 0xFF0000},
    {"DarkRed", 0x800000},
    {"HotPink", 0xFF69B4},
    {"Pink", 0xFFC0CB},
    {"LightPink", 0xFFB6C1},
    {"PaleVioletRed", 0xDB7093},
    {"Maroon", 0xB03060},
    {"VioletRed", 0xD02090},
    {"Magenta", 0xFF00FF},
    {"DarkMagenta", 0x800080},
    {"Violet", 0xEE82EE},
    {"Plum", 0xDDA0DD},
    {"Orchid", 0xDA70D6},
    {"BlueViolet", 0x8A2BE2},
    {"Purple", 0xA020F0},
};

}  // namespace

// The colour's fields are filled in the order blue, green, red, alpha, so the bytes are taken from
// the low end: 0xFFDEAD gives AD, DE, FF. The casts drop the higher bits left after each shift.
// Changing the order of the fields in style_colour would silently swap red and blue here.
style_colour named_colour(const std::string& name) {
  for (const named& c : kColours)
    if (strcasecmp(c.name, name.c_str()) == 0)
      return style_colour{static_cast<uint8_t>(c.rgb), static_cast<uint8_t>(c.rgb >> 8),
                          static_cast<uint8_t>(c.rgb >> 16), 255};
  // The alpha of 0 is what tells an unknown name from "Black", which has the same red, green and
  // blue but alpha 255.
  return style_colour{};
}
