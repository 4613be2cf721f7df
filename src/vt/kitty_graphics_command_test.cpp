// Tests for parsing kitty graphics control data.
#include "vt/detail/kitty_graphics_command.h"

#include <gtest/gtest.h>

namespace vexa::vt {
namespace {

TEST(KittyCommand, KeysAndPayload) {
  auto c = KittyCommand::parse("Ga=T,f=100,i=4294967295,z=-2147483648,X=3,q=2;AAAA");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->action(), 'T');
  EXPECT_EQ(c->u32('f'), 100u);
  EXPECT_EQ(c->u32('i'), 4294967295u);
  EXPECT_EQ(c->i32('z'), INT32_MIN);
  EXPECT_EQ(c->u32('X'), 3u);
  EXPECT_EQ(c->quiet(), 2);
  EXPECT_FALSE(c->has('x'));  // keys are case-sensitive
  EXPECT_EQ(c->u32('x'), 0u);
  EXPECT_EQ(c->payload(), "AAAA");

  auto d = KittyCommand::parse("G");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->action(), 't');  // the default action transmits
  EXPECT_EQ(d->payload(), "");
  EXPECT_FALSE(d->more());
  auto m = KittyCommand::parse("Gm=1;");
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->more());
  // A payload may hold commas and equals signs.
  auto p = KittyCommand::parse("Gi=1;a=b,c");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->payload(), "a=b,c");
}

TEST(KittyCommand, MalformedControlData) {
  for (const char* body : {"", "X", "Gi", "Gi=", "Gi=1=2", "Gi=4294967296", "Gi=-1",
                           "Gz=2147483648", "Gz=-2147483649", "Ga=Tt", "Gi=1,i=2", "Gi=1a",
                           "Gi=12345678901"}) {
    SCOPED_TRACE(body);
    EXPECT_FALSE(KittyCommand::parse(body));
  }
  // Empty pairs and unknown keys are passed over.
  auto c = KittyCommand::parse("G,,i=5,K=9,");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->u32('i'), 5u);
}

}  // namespace
}  // namespace vexa::vt
