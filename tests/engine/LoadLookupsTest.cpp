// The lookups a load pairs merged nodes with records through: records by
// name in filing order, and a pointer map that nodes leave and join while
// notifications run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/PointerMap.h"
#include "engine/RecordsByName.h"

namespace {

struct Record {
  int id;
};

std::vector<int> IdsUnder(const RecordsByName<Record>& index, const std::wstring& name) {
  std::vector<int> ids;
  index.ForEach(HashedName(name), [&](Record* record) {
    ids.push_back(record->id);
    return true;
  });
  return ids;
}

TEST(LoadLookupsTest, RecordsOfOneNameComeInFilingOrderAndAreTakenOnce) {
  std::vector<Record> records;
  for (int i = 0; i < 3000; ++i) records.push_back(Record{i});
  RecordsByName<Record> index;
  // Many names (the table grows on the way); the first thousand filed twice.
  for (int i = 0; i < 3000; ++i) index.Add(L"Box" + std::to_wstring(i % 2000), &records[static_cast<size_t>(i)]);

  EXPECT_EQ(IdsUnder(index, L"Box5"), (std::vector<int>{5, 2005}));
  EXPECT_EQ(IdsUnder(index, L"Box1999"), (std::vector<int>{1999}));
  EXPECT_TRUE(IdsUnder(index, L"Box2000").empty());
  EXPECT_TRUE(IdsUnder(index, L"").empty());

  EXPECT_EQ(index.Take(HashedName(L"Box5"))->id, 5);
  EXPECT_EQ(index.Take(HashedName(L"Box5"))->id, 2005);
  EXPECT_EQ(index.Take(HashedName(L"Box5")), nullptr);
  EXPECT_EQ(index.Take(HashedName(L"Nothing")), nullptr);
  // Taking leaves the records listed.
  EXPECT_EQ(IdsUnder(index, L"Box5"), (std::vector<int>{5, 2005}));
  // A record filed after the others were taken is the next one taken.
  index.Add(L"Box5", &records[7]);
  EXPECT_EQ(index.Take(HashedName(L"Box5"))->id, 7);

  index.Clear();
  EXPECT_TRUE(IdsUnder(index, L"Box5").empty());
  EXPECT_EQ(index.Take(HashedName(L"Box5")), nullptr);
}

// A load notes the records it makes beside the records it takes, found at
// the same place: noted records are listed apart, in noting order, and are
// neither taken nor listed with the filed ones.
TEST(LoadLookupsTest, NotedRecordsAreListedApartFromTheFiledOnes) {
  std::vector<Record> records;
  for (int i = 0; i < 5000; ++i) records.push_back(Record{i});
  auto noted = [](const RecordsByName<Record>& index, const std::wstring& name) {
    std::vector<int> ids;
    index.ForEachNotedAt(index.PlaceOf(HashedName(name)), [&](Record* record) {
      ids.push_back(record->id);
      return true;
    });
    return ids;
  };
  RecordsByName<Record> index;
  // Nothing filed yet: no place, nothing noted, nothing to take.
  EXPECT_EQ(index.PlaceOf(HashedName(L"Box0")), index.kNowhere);
  EXPECT_TRUE(noted(index, L"Box0").empty());
  index.Add(L"Box0", &records[0]);
  index.Add(L"Box1", &records[1]);
  // Names filed and names new, noted once, twice or three times; the new
  // names grow the table on the way.
  for (int i = 0; i < 3000; ++i) {
    const std::wstring name = L"Box" + std::to_wstring(i % 1000);
    const HashedName key(name);
    const size_t place = index.PlaceOf(key);
    index.NoteAt(key, place, &records[static_cast<size_t>(1000 + i)]);
  }
  EXPECT_EQ(noted(index, L"Box0"), (std::vector<int>{1000, 2000, 3000}));
  EXPECT_EQ(noted(index, L"Box999"), (std::vector<int>{1999, 2999, 3999}));
  EXPECT_TRUE(noted(index, L"Box1000").empty());
  // The filed records are as they were, and only they are taken.
  EXPECT_EQ(IdsUnder(index, L"Box0"), (std::vector<int>{0}));
  EXPECT_TRUE(IdsUnder(index, L"Box2").empty());
  EXPECT_EQ(index.Take(HashedName(L"Box2")), nullptr);
  const size_t place = index.PlaceOf(HashedName(L"Box1"));
  EXPECT_EQ(index.TakeAt(place)->id, 1);
  EXPECT_EQ(index.TakeAt(place), nullptr);
  // A record filed under a name that was only noted is filed and taken.
  index.Add(L"Box2", &records[2]);
  EXPECT_EQ(IdsUnder(index, L"Box2"), (std::vector<int>{2}));
  EXPECT_EQ(noted(index, L"Box2"), (std::vector<int>{1002, 2002, 3002}));
  EXPECT_EQ(index.Take(HashedName(L"Box2"))->id, 2);
  // A visit that answers false ends the listing.
  int visited = 0;
  index.ForEachNotedAt(index.PlaceOf(HashedName(L"Box3")), [&](Record*) { return ++visited < 2; });
  EXPECT_EQ(visited, 2);

  index.Clear();
  EXPECT_TRUE(noted(index, L"Box0").empty());
}

TEST(LoadLookupsTest, PointerMapKeepsEntriesThroughRemovalsAndGrowth) {
  std::vector<int> nodes(5000);
  PointerMap<int, int> map;
  EXPECT_EQ(map.find(&nodes[0]), nullptr);
  EXPECT_FALSE(map.erase(&nodes[0]));
  for (int i = 0; i < 5000; ++i) EXPECT_TRUE(map.emplace(&nodes[static_cast<size_t>(i)], i));
  // A key already there keeps its value.
  EXPECT_FALSE(map.emplace(&nodes[10], 99));
  EXPECT_EQ(*map.find(&nodes[10]), 10);
  // Remove every other key, then add them back with new values, many times
  // over (the removed places are used again or dropped when the table grows).
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 5000; i += 2) EXPECT_TRUE(map.erase(&nodes[static_cast<size_t>(i)]));
    EXPECT_EQ(map.size(), 2500u);
    EXPECT_EQ(map.find(&nodes[0]), nullptr);
    EXPECT_FALSE(map.contains(&nodes[4998]));
    for (int i = 0; i < 5000; i += 2) EXPECT_TRUE(map.emplace(&nodes[static_cast<size_t>(i)], i + round));
  }
  EXPECT_EQ(map.size(), 5000u);
  for (int i = 0; i < 5000; ++i)
    ASSERT_EQ(*map.find(&nodes[static_cast<size_t>(i)]), i % 2 == 0 ? i + 3 : i) << i;
  map.clear();
  EXPECT_EQ(map.size(), 0u);
  EXPECT_EQ(map.find(&nodes[1]), nullptr);
}

}  // namespace
