// The yardstick of the translation as a whole process: pugixml's parse of the same XML file
// with the translator's options, then the end.
//   tw4800_parse_xml IN.xml
#include <cstdio>
#include <pugixml.hpp>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s IN.xml\n", argv[0]);
    return 2;
  }
  pugi::xml_document doc;
  const pugi::xml_parse_result r =
      doc.load_file(argv[1], pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!r) {
    std::fprintf(stderr, "%s: %s\n", argv[1], r.description());
    return 1;
  }
  return 0;
}
