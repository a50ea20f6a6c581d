/*
 * Reads decimal integers one character at a time into a NumberScan, whose flags carry the state
 * from call to call. The text functions are layers over that scanner, so streams and strings
 * follow the same rules.
 */
#include "frontend/numbers.h"

#include <cctype>
#include <cstdio>

bool scan_number_char(NumberScan &scan, int c)
{
    if (c == EOF)
        return false;
    if (!scan.begun && isspace(c))
        return true;
    if (!scan.begun && (c == '-' || c == '+')) {
        scan.begun = true;
        scan.negative = c == '-';
        return true;
    }
    if (!isdigit(c))
        return false;
    scan.begun = true;
    scan.has_digits = true;
    // Testing before multiplying keeps the arithmetic in range: 999999999999999 followed by a 9
    // makes 9999999999999999, which fits and is then cut to the cap. Later digits are still taken
    // but change nothing.
    if (scan.magnitude < NUMBER_CAP) {
        scan.magnitude = scan.magnitude * 10 + (c - '0');
        if (scan.magnitude > NUMBER_CAP)
            scan.magnitude = NUMBER_CAP;
    }
    return true;
}

bool scanned_number(const NumberScan &scan, long long &value)
{
    if (!scan.has_digits)
        return false;
    value = scan.negative ? -scan.magnitude : scan.magnitude;
    return true;
}

int scan_number_text(const char *text, NumberEnd end, NumberScan &scan)
{
    int length = 0;
    while (scan_number_char(scan, static_cast<unsigned char>(text[length])))
        length++;
    // "12x" gives 2 as a prefix but 0 as a word, though the scan then still holds 12.
    const bool ends_well = end == NUMBER_PREFIX || !text[length] || isspace(static_cast<unsigned char>(text[length]));
    return scan.has_digits && ends_well ? length : 0;
}

int parse_number(const char *text, NumberEnd end, long long &value)
{
    NumberScan scan;
    const int length = scan_number_text(text, end, scan);
    if (length > 0)
        scanned_number(scan, value);
    return length;
}

int clamp_number(long long value, int lo, int hi)
{
    // Clamping comes before the cast, so 5000000000 cannot wrap.
    return static_cast<int>(value < lo ? lo : value > hi ? hi : value);
}

bool scan_clamped_number(const char *&cursor, int &value, int lo, int hi)
{
    long long n = 0;
    const int length = parse_number(cursor, NUMBER_PREFIX, n);
    if (length == 0)
        return false;
    value = clamp_number(n, lo, hi);
    cursor += length;
    return true;
}
