// The names the TI-89 keeps for itself. A program stored under one of them could not be called: the
// name would be read as the command, the function or the system variable.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "calc/ti89_program.h"

namespace quorlen {

namespace {

// Commands, functions and words of TI-89 BASIC, and the system variables of the graph, zoom,
// table, statistics and solver settings, in lower case, sorted. Names longer than eight
// characters are left out: no variable can have them anyway.
constexpr std::string_view kReserved[] = {
    "abs",      "and",      "andpic",   "angle",    "ans",      "approx",   "archive",  "arclen",
    "augment",  "avgrc",    "blddata",  "ceiling",  "cfactor",  "char",     "checktmr", "circle",
    "clockoff", "clockon",  "clrdraw",  "clrerr",   "clrgraph", "clrhome",  "clrio",    "clrtable",
    "coldim",   "colnorm",  "comdenom", "conj",     "copyvar",  "corr",     "cos",      "cosh",
    "cot",      "coth",     "crossp",   "csc",      "csch",     "csolve",   "cubicreg", "cumsum",
    "custmoff", "custmon",  "custom",   "cycle",    "cyclepic", "czeros",   "d",        "dayofwk",
    "define",   "delfold",  "delvar",   "desolve",  "det",      "diag",     "dialog",   "diftol",
    "dim",      "disp",     "dispg",    "disphome", "disptbl",  "dotp",     "drawfunc", "drawinv",
    "drawparm", "drawpol",  "drawslp",  "dropdown", "drwctour", "dtime",    "eigvc",    "eigvl",
    "else",     "elseif",   "endcustm", "enddlog",  "endfor",   "endfunc",  "endif",    "endloop",
    "endprgm",  "endtbar",  "endtry",   "endwhile", "entry",    "eqn",      "errornum", "estep",
    "exact",    "exec",     "exit",     "exp",      "expand",   "expr",     "expreg",   "factor",
    "false",    "fill",     "fldpic",   "fldres",   "floor",    "fmax",     "fmin",     "fnoff",
    "fnon",     "for",      "format",   "fpart",    "func",     "gcd",      "get",      "getcalc",
    "getconfg", "getdate",  "getdenom", "getdtfmt", "getdtstr", "getfold",  "getkey",   "getmode",
    "getnum",   "gettime",  "gettmfmt", "gettmstr", "gettmzn",  "gettype",  "getunits", "goto",
    "graph",    "identity", "if",       "imag",     "input",    "inputstr", "instring", "int",
    "intdiv",   "ipart",    "isclkon",  "isprime",  "item",     "lbl",      "lcm",      "left",
    "limit",    "line",     "linehorz", "linetan",  "linevert", "linreg",   "ln",       "lnreg",
    "local",    "lock",     "log",      "logistic", "loop",     "lu",       "main",     "max",
    "maxx",     "maxy",     "mean",     "median",   "medmed",   "medstat",  "medx1",    "medx2",
    "medx3",    "medy1",    "medy2",    "medy3",    "mid",      "min",      "minx",     "miny",
    "mod",      "movevar",  "mrow",     "mrowadd",  "nc",       "ncontour", "ncr",      "ncurves",
    "nderiv",   "newdata",  "newfold",  "newlist",  "newmat",   "newpic",   "newplot",  "newprob",
    "nint",     "nmax",     "nmin",     "norm",     "not",      "npr",      "nsolve",   "nstat",
    "ok",       "onevar",   "or",       "ord",      "output",   "part",     "passerr",  "pause",
    "plotsoff", "plotson",  "plotstep", "plotstrt", "popup",    "powerreg", "prgm",     "product",
    "prompt",   "propfrac", "ptchg",    "ptoff",    "pton",     "pttest",   "pttext",   "pxlchg",
    "pxlcrcl",  "pxlhorz",  "pxlline",  "pxloff",   "pxlon",    "pxltest",  "pxltext",  "pxlvert",
    "q1",       "q3",       "qr",       "quadreg",  "quartreg", "rand",     "randmat",  "randnorm",
    "randpoly", "randseed", "rc",       "rclgdb",   "rclpic",   "real",     "ref",      "regcoef",
    "regeq",    "remain",   "rename",   "request",  "return",   "right",    "rotate",   "round",
    "rowadd",   "rowdim",   "rownorm",  "rowswap",  "rplcpic",  "rref",     "sec",      "sech",
    "seed1",    "seed2",    "send",     "sendcalc", "sendchat", "seq",      "setdate",  "setdtfmt",
    "setfold",  "setgraph", "setmode",  "settable", "settime",  "settmfmt", "settmzn",  "setunits",
    "shade",    "shift",    "showstat", "sign",     "simult",   "sin",      "sinh",     "sinreg",
    "solve",    "sorta",    "sortd",    "starttmr", "stddev",   "stogdb",   "stop",     "stopic",
    "string",   "style",    "submat",   "sum",      "sx",       "sy",       "sysdata",  "sysmath",
    "t0",       "table",    "tan",      "tanh",     "taylor",   "tblinput", "tblstart", "tc",
    "tcollect", "texpand",  "text",     "then",     "timecnv",  "title",    "tmax",     "tmin",
    "tmpcnv",   "toolbar",  "tplot",    "trace",    "true",     "try",      "tstep",    "twovar",
    "unarchiv", "undef",    "unitv",    "unlock",   "variance", "when",     "while",    "xc",
    "xfact",    "xgrid",    "xmax",     "xmin",     "xor",      "xorpic",   "xres",     "xscl",
    "yc",       "yfact",    "ygrid",    "ymax",     "ymin",     "yscl",     "zc",       "zeros",
    "zfact",    "zmax",     "zmin",     "znmax",    "znmin",    "zoombox",  "zoomdata", "zoomdec",
    "zoomfit",  "zoomin",   "zoomint",  "zoomout",  "zoomprev", "zoomrcl",  "zoomsqr",  "zoomstd",
    "zoomsto",  "zoomtrig", "zpltstep", "zpltstrt", "zscl",     "zt0de",    "ztmax",    "ztmin",
    "ztplotde", "ztstep",   "zxgrid",   "zxmax",    "zxmin",    "zxres",    "zxscl",    "zygrid",
    "zymax",    "zymin",    "zyscl",    "zzmax",    "zzmin",    "zzscl",
};
// isReservedTi89Name looks names up by binary search, which can miss entries of an unsorted table
// without any sign of it, so a name put in the wrong place stops the build here. The order is that
// of the bytes: digits come before letters, which puts "t0" before "table" and "q1" before "qr". A
// repeated entry would pass this check and does the search no harm.
static_assert(std::is_sorted(std::begin(kReserved), std::end(kReserved)));

// The numbered families: the graph's functions y1-y99, r1-r99, xt1-xt99, yt1-yt99, z1-z99, the
// sequences u1-u99 and their first terms ui1-ui99, the initial values yi1-yi99 and the data
// columns c1-c99.
constexpr std::string_view kNumbered[] = {"c", "r", "u", "ui", "xt", "y", "yi", "yt", "z"};

// Splits the name at its first digit into a family and a number, and accepts it when the family is
// in kNumbered and the number runs from 1 to 99. "xt10" splits into "xt" and "10" and is accepted;
// "x1" is not, since "x" is no family. The comparison is exact, so the caller has to pass the
// lower-case form.
bool numberedName(std::string_view name) {
  const std::size_t digits = name.find_first_of("0123456789");
  // A name without a digit is left to kReserved, so "y" alone is not taken here. A digit in first
  // place leaves no family to look up.
  if (digits == std::string_view::npos || digits == 0) return false;
  const std::string_view number = name.substr(digits);
  // `number` begins with the digit just found, so its first character exists. "y100" fails on the
  // length, "y0" and "y05" on the zero, "y1a" on the letter after the digit. Names with digits
  // that fall outside these families, such as "t0" or "medx1", therefore have to stand in
  // kReserved.
  if (number.size() > 2 || number[0] == '0' ||
      number.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  // The whole prefix has to equal an entry, which is why "u" and "ui" are both listed and "yx1" is
  // not caught by "y". This search is linear, so the order of kNumbered does not matter.
  return std::find(std::begin(kNumbered), std::end(kNumbered), name.substr(0, digits)) !=
         std::end(kNumbered);
}

}  // namespace

// False means only that the name is not taken, not that it can be used: "" and "9a" give false
// too. Whether a name is well formed is for isValidTi89Name to say.
bool isReservedTi89Name(std::string_view name) {
  // Nothing longer than eight characters can match: that is the longest entry of kReserved, and a
  // numbered name has at most two letters and two digits. A longer table entry would never be
  // found unless this limit grew with it.
  if (name.empty() || name.size() > 8) return false;
  std::string lower(name);
  for (char& c : lower) {
    // Converts ASCII letters only, independent of the locale: 'Y' (89) becomes 89 - 65 + 97 = 121,
    // which is 'y'. Other bytes, those above 127 included, stay as they are and so match no entry.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // Both lookups read `lower`, never `name`, because both tables are in lower case. The fixed
  // names are tried first; the numbered families are worked out by rule, which keeps hundreds of
  // names such as "y1" to "y99" out of the sorted table.
  return std::binary_search(std::begin(kReserved), std::end(kReserved), lower) ||
         numberedName(lower);
}

}  // namespace quorlen
