#pragma once
// A SAMI file of many entries in two classes, as long films with Korean and English captions have.

#include <string>

namespace bench {

// The markup in UTF-8 with entries Korean/English texts; cp949 and UTF-16 forms are made from it.
inline std::string SamiMarkup(int entries) {
  std::string out =
      "<SAMI>\r\n<HEAD>\r\n<TITLE>bench</TITLE>\r\n<STYLE TYPE=\"text/css\">\r\n<!--\r\n"
      "P { margin-left:8pt; text-align:center; font-size:20pt; color:white; }\r\n"
      ".KRCC { Name:Korean; lang:ko-KR; SAMIType:CC; }\r\n.ENCC { Name:English; lang:en-US; SAMIType:CC; }\r\n"
      "-->\r\n</STYLE>\r\n</HEAD>\r\n<BODY>\r\n";
  for (int i = 0; i < entries; ++i) {
    std::string start = std::to_string(1000 + i * 1500);
    if (i % 2 == 0)
      out += "<SYNC Start=" + start + "><P Class=KRCC>\xEC\x9E\x90\xEB\xA7\x89 \xEB\xB2\x88\xED\x98\xB8 " +
             std::to_string(i) + "<br><font color=\"yellow\">\xEC\x95\x88\xEB\x85\x95\xED\x95\x98\xEC\x84\xB8\xEC\x9A\x94</font>\r\n";
    else
      out += "<SYNC Start=" + start + "><P Class=ENCC>Caption number " + std::to_string(i) +
             "<br>second line&nbsp;here\r\n";
  }
  out += "</BODY>\r\n</SAMI>\r\n";
  return out;
}

}  // namespace bench
