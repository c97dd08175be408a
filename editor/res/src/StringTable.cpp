#include <algorithm>
#include <iterator>

#include "res/Resource.h"

namespace tw4800::res {

namespace {

struct Entry {
  unsigned id;
  std::string_view text;
};

// Sorted by id.
constexpr Entry kStrings[] = {
    {kStrSaveChanges, "Do you want to save the changes you made to %s?"},
    {kStrPageLinked,
     "There are one or more buttons linked to this page!\nThese links will be removed if you "
     "remove this page!\nDo you want to continue?"},
    {kStrDeviceLinked,
     "There are one or more buttons linked to this device!\nThese links will be removed if you "
     "remove this device!\nDo you want to continue?"},
    {kStrButtonLinked,
     "There are one or more buttons linked to this button!\nThese links will be removed if you "
     "remove this button!\nDo you want to continue?"},
    {kStrNoFreeSpace, "There is no free space on this page to paste the button"},
    {kStrFileNameTooLong, "The file name is too long:\n%s"},
    {kStrConfigurationNotSaved, "The configuration could not be saved to %s."},
};

static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }),
              "the string table is sorted by id");

}  // namespace

std::string_view ResourceString(unsigned id) {
  auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                             [](const Entry& e, unsigned v) { return e.id < v; });
  return it != std::end(kStrings) && it->id == id ? it->text : std::string_view();
}

std::string FormatResourceString(unsigned id, std::string_view arg) {
  std::string text(ResourceString(id));
  const auto at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, arg);
  return text;
}

}  // namespace tw4800::res
