#include "platform/db/DbfTable.h"

#include <cctype>

int DbfCodePageFromDriverId(unsigned char id)
{
    // Language driver bytes as dBase, FoxPro and Visual FoxPro write them.
    switch (id) {
    case 0x00: return 0;
    case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15: case 0x18:
    case 0x19: case 0x1B: return 437;
    case 0x02: case 0x0A: case 0x0E: case 0x10: case 0x12: case 0x14: case 0x16: case 0x1A:
    case 0x1D: case 0x25: case 0x37: return 850;
    case 0x03: case 0x57: case 0x58: case 0x59: return 1252;
    case 0x04: return 10000;
    case 0x08: case 0x17: case 0x66: return 865;
    case 0x1C: case 0x6C: return 863;
    case 0x1F: case 0x22: case 0x23: case 0x40: case 0x64: case 0x87: return 852;
    case 0x24: return 860;
    case 0x26: case 0x65: return 866;
    case 0x50: case 0x7C: return 874;
    case 0x67: return 861;
    case 0x69: return 620;
    case 0x6A: case 0x86: return 737;
    case 0x6B: case 0x88: return 857;
    case 0x7D: return 1255;
    case 0x7E: return 1256;
    case 0x96: return 10007;
    case 0x97: return 10029;
    case 0x98: return 10006;
    case 0xC8: return 1250;
    case 0xC9: return 1251;
    case 0xCA: return 1254;
    case 0xCB: return 1253;
    case 0xCC: return 1257;
    // The Far East pages take two bytes for most characters.
    case 0x13: case 0x7B: return 932;
    case 0x4D: case 0x7A: return 936;
    case 0x4E: case 0x79: return 949;
    case 0x4F: case 0x78: return 950;
    case 0x68: return 895;  // Kamenicky: not known to iconv, so it reads with the fallback
    default: return -1;
    }
}

int DbfCodePageFromDriverName(const std::string& name)
{
    // dBase 7 names its driver: "DBWINUS0" and the other "DBWIN" names are the ANSI page,
    // "DB437US0", "DB866RU0" and the like carry the DOS page's number.
    if (name.empty())
        return 0;
    if (name.rfind("DBWIN", 0) == 0)
        return 1252;
    if (name.size() >= 5 && name.rfind("DB", 0) == 0 && std::isdigit((unsigned char)name[2]) &&
        std::isdigit((unsigned char)name[3]) && std::isdigit((unsigned char)name[4]))
        return std::stoi(name.substr(2, 3));
    return -1;
}
