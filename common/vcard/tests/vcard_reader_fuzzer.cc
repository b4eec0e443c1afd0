// vCard text from outside: the reader must stay inside the view, and a card's
// fields written back and read again must be stable after one round.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/vcard/contact_fields.h"
#include "common/vcard/vcard_reader.h"
#include "common/vcard/vcard_writer.h"
#include "tests/support/fuzz_check.h"

using mfd::test::FuzzCheck;

namespace {

mfd::vcard::ContactFields Reread(const mfd::vcard::ContactFields& fields) {
  auto cards = mfd::vcard::ReadCards(mfd::vcard::WriteCard(fields));
  FuzzCheck(cards.size() == 1);
  return mfd::vcard::FieldsFromCard(cards[0]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  // An exact-size copy, so that a read past the view is caught.
  auto* block = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
  if (size != 0) std::memcpy(block, data, size);
  for (const mfd::vcard::Card& card : mfd::vcard::ReadCards({block, size})) {
    mfd::vcard::ContactFields once = Reread(mfd::vcard::FieldsFromCard(card));
    FuzzCheck(Reread(once) == once);
    mfd::vcard::ToCodePageFields(once, 932);
  }
  std::free(block);
  return 0;
}
