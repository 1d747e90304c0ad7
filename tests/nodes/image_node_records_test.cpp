// Scene files name the image, image scroll and text descriptions by their
// registered records: a round trip through the binary format keeps the class
// and every field, and a new description holds the file-less defaults.

#include <gtest/gtest.h>

#include "data/binary_serializer.h"
#include "data/record_registry.h"
#include "nodes/image_node_records.h"
#include "nodes/image_scroll_node.h"
#include "nodes/text_node.h"

namespace kestrova::player::test {
namespace {

using scene2dnodes::ImageNode;
using scene2dnodes::ImageScrollNode;
using scene2dnodes::TextNode;

TEST(ImageNodeRecords, DescriptionsSurviveTheSceneFileFormat) {
  // Must come before serializing, since the format finds each description's class through its
  // registered record.
  scene2dnodes::RegisterImageNodeRecords();
  auto scroll = std::make_shared<ImageScrollNode::Description>();
  scroll->id = "s";
  scroll->path = "bg/sky.png";
  scroll->layer = "back";
  scroll->w = 720;
  scroll->blendMode = ImageNode::BlendMode::SoftLight;
  scroll->speedx = -0.25f;
  scroll->scaley = 2.0f;
  auto text = std::make_shared<TextNode::Description>();
  text->id = "t";
  text->variable = "name";
  text->alignment = TextNode::TextAlignment::Right;
  text->fontSize = 7;
  auto image = std::make_shared<ImageNode::Description>();
  image->id = "i";
  // The list holds base pointers to three different classes, so the bytes must record each
  // element's class for the casts below to succeed.
  std::vector<scene2d::DescriptionPtr> list{scroll, text, image};

  auto bytes = data::BinarySerializer::Serialize(list);
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  auto back = data::BinarySerializer::Deserialize<std::vector<scene2d::DescriptionPtr>>(bytes.value());
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), 3u);

  auto* s = dynamic_cast<ImageScrollNode::Description*>((*back)[0].get());
  ASSERT_NE(s, nullptr) << "kept its own class, not the image base";
  EXPECT_EQ(s->path, "bg/sky.png");
  EXPECT_EQ(s->layer, "back");
  EXPECT_EQ(s->w, 720);
  EXPECT_EQ(s->blendMode, ImageNode::BlendMode::SoftLight);
  // Exact comparison is fine here: -0.25 has an exact float form and the binary format does no
  // rounding through text.
  EXPECT_EQ(s->speedx, -0.25f);
  // Never set above, so it must return as the default 1 and not take the value of scaley.
  EXPECT_EQ(s->scalex, 1.0f);
  EXPECT_EQ(s->scaley, 2.0f);
  EXPECT_EQ(s->r, 1.0f);

  auto* t = dynamic_cast<TextNode::Description*>((*back)[1].get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->variable, "name");
  EXPECT_EQ(t->alignment, TextNode::TextAlignment::Right);
  EXPECT_EQ(t->fontSize, 7);
  // An unset optional has to stay unset; coming back as an empty string would be a different
  // value.
  EXPECT_EQ(t->text, std::nullopt);
  EXPECT_EQ(t->a, 1.0f);

  auto* i = dynamic_cast<ImageNode::Description*>((*back)[2].get());
  ASSERT_NE(i, nullptr);
  // The cast alone is not enough, because it would also accept a class derived from the image
  // description. Comparing typeid demands exactly this one.
  EXPECT_EQ(typeid(*i), typeid(ImageNode::Description));
  EXPECT_EQ(i->path, std::nullopt);
  EXPECT_EQ(i->layer, std::nullopt);
}

TEST(ImageNodeRecords, NewDescriptionsHoldTheirDefaults) {
  ImageNode::Description image;
  ASSERT_TRUE(image.id.has_value());
  // A GUID in text form has 32 hex digits and 4 hyphens, 36 characters.
  EXPECT_EQ(image.id->size(), 36u) << "a fresh GUID";
  EXPECT_EQ(image.blendMode, ImageNode::BlendMode::Normal);
  EXPECT_EQ(image.w, 0.0f);
  TextNode::Description text;
  EXPECT_EQ(text.fontSize, 16);
  EXPECT_EQ(text.alignment, TextNode::TextAlignment::Center);
  // Text starts with no red, unlike the scroll description above, whose untouched red is 1.
  EXPECT_EQ(text.r, 0.0f);
  EXPECT_EQ(text.a, 1.0f);
  ImageScrollNode::Description scroll;
  EXPECT_EQ(scroll.scalex, 1.0f);
  EXPECT_EQ(scroll.perspy, 0.0f);
}

}  // namespace
}  // namespace kestrova::player::test
