// Decimal integers in the commands of the three front ends, read by one set
// of rules: blanks first (any number of them), then an optional sign and at
// least one digit.  A magnitude beyond NUMBER_CAP reads as NUMBER_CAP; each
// command then clamps the value to its own range.
//
// Where the number ends is the one thing the front ends differ in: the
// console and XBoard take as many digits as follow ("12x" is 12, with "x"
// left over), UCI takes a number only when it fills its word ("12x" is no
// number).
#pragma once

constexpr long long NUMBER_CAP = 1000000000000000LL;

// A number read one character at a time, for input that comes as a stream.
struct NumberScan {
    bool begun = false;  // a sign or a digit has been taken: no more blanks
    bool negative = false;
    bool has_digits = false;
    long long magnitude = 0;  // at most NUMBER_CAP
};

// Offers the next character (or EOF): true when it belongs to the number
// and is taken, false when it ends the number (it is not taken then).
bool scan_number_char(NumberScan &scan, int c);
// True when what was taken is a number, with its value.
bool scanned_number(const NumberScan &scan, long long &value);

// Where a number read from text may end.
enum NumberEnd {
    NUMBER_PREFIX,  // anywhere: the digits that follow make the number
    NUMBER_WORD,    // only at a blank or the end of the text: it fills its word
};

// Scans a number at the start of text.  Returns how many characters it
// took, the blanks before it included; 0 when there is no number there (the
// scan may then hold a sign, or a number that does not end where it must).
int scan_number_text(const char *text, NumberEnd end, NumberScan &scan);
// The same, with the number's value; value is untouched when there is none.
int parse_number(const char *text, NumberEnd end, long long &value);

// value clamped to [lo, hi].
int clamp_number(long long value, int lo, int hi);
// A number at the cursor, as many digits as follow (NUMBER_PREFIX),
// clamped to [lo, hi]; advances the cursor past it.  False, the cursor
// unmoved, when there is none.
bool scan_clamped_number(const char *&cursor, int &value, int lo, int hi);
