#pragma once
#include <string>

namespace corvane {

// Rounds halves up (towards +infinity): -2.5 -> -2, 2.5 -> 3. Unlike std::round, which rounds
// halves away from zero, this matches how the studio has always rounded displayed and written values.
double round_half_up(double value);

// Rounds to the 0.001 mm grid every written file uses (half up).
double round_to_micron(double value);

// The value format_number's text reads back as: on the 0.001 grid, 0 for NaN, infinity and -0.
double written_number(double value);

// The text every writer uses for a length or coordinate: rounded to 0.001, shortest fixed form,
// never "-0", never an exponent, and "0" for NaN or infinity so a file is never unreadable.
std::string format_number(double value);

// Appends format_number(value) to out without a temporary string; writers call it in hot loops.
void append_number(std::string& out, double value);

// The same on a grid of 10^-decimals (0..6) instead of 0.001, for formats that need finer steps (DXF
// in inches); returns the value the text reads back as.
double append_rounded(std::string& out, double value, int decimals);

}  // namespace corvane
