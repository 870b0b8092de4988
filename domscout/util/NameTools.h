#pragma once

#include <string>
#include <string_view>

// Writes Value in base Base, most significant digit first, and pads it on the
// left with Pad up to MinLength. Digit d is the (d+1)-th character of Alphabet
// when Alphabet is not empty, else "A"+d in base 26, else "0"-"9" then "A"...
// A value that needs more digits than MinLength comes back longer.
// A base below 2 can only write the value 0; any other value comes back one
// character longer than MinLength, so callers see that it does not fit.
std::string IntToBaseStr(long long Value, int MinLength, int Base, std::string_view Alphabet, std::string_view Pad);

// A random body of Length characters of the given kind (0 letters, 1 digits,
// 2 letters and digits with a digit 11 times in 36, 3 CustomChars), written
// RepeatCount + 1 times. Reseeds the shared generator from the clock first.
std::string RandomName(int Length, int RepeatCount, int Kind, std::string_view CustomChars = {});

// True for a label a registry can be asked about: 1 to 63 bytes of ASCII
// letters, digits and hyphens, neither first nor last a hyphen. Anything
// else (GBK bytes, blanks, "&", a binary file's bytes) is never queried.
bool IsQueryableLabel(std::string_view label);
