/*
 * Exercises the helper that hands out memory for a run and the registry behind it, which records
 * each block by address with its element size, count and optional destructor. Blocks enter through
 * the Alloc, Create and New calls and leave by FreeBlock, by a detach that passes ownership to the
 * caller, or by a clear that frees the rest. The tests count destructor calls in static members,
 * because a destructor callback receives only the element's address; those counters carry over
 * between tests, so each test that relies on them resets them first.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "VQHelper.h"

using VQHELPER::ALLOC_RECORD;
using VQHELPER::CAllocRegistry;
using VQHELPER::CVQHelper;

namespace {

// The null marker is exactly DBL_MAX, compared without tolerance: the next smaller double, the
// negative counterpart, infinity and NaN are all ordinary values here.
TEST(RuntimeVQHelper, NullValueEdges) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(CVQHelper::GetNullValue(), DBL_MAX);
  uint64_t bits;
  double nv = CVQHelper::GetNullValue();
  std::memcpy(&bits, &nv, sizeof bits);
  EXPECT_EQ(bits, 0x7FEFFFFFFFFFFFFFull);
  EXPECT_TRUE(CVQHelper::IsNullValue(DBL_MAX));
  EXPECT_FALSE(CVQHelper::IsNullValue(-DBL_MAX));
  EXPECT_FALSE(CVQHelper::IsNullValue(inf));
  EXPECT_FALSE(CVQHelper::IsNullValue(std::nan("")));
  EXPECT_FALSE(CVQHelper::IsNullValue(std::nextafter(DBL_MAX, 0.0)));
}

// The bound is inclusive: DBL_EPSILON itself counts as zero and the next double above it does not.
// NaN also counts as zero, so code that must tell NaN apart has to test for it before calling
// this.
TEST(RuntimeVQHelper, IsZeroEdges) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double x;
    bool zero;
  } cases[] = {
      {0.0, true},
      {-0.0, true},
      {DBL_EPSILON, true},
      {-DBL_EPSILON, true},
      {std::nextafter(DBL_EPSILON, 1.0), false},
      {std::nextafter(-DBL_EPSILON, -1.0), false},
      {2 * DBL_EPSILON, false},
      {-2 * DBL_EPSILON, false},
      {std::nan(""), true},
      {DBL_MAX, false},
      {std::nextafter(DBL_MAX, 0.0), false},
      {inf, false},
      {-inf, false},
      {1e-300, true},
  };
  for (const auto& c : cases) EXPECT_EQ(CVQHelper::IsZero(c.x), c.zero) << c.x;
}

TEST(RuntimeVQHelper, CreateDoubleArrayUsesBarCount) {
  CVQHelper h;
  h.SetBarCount(4);
  double* a = h.CreateDoubleArray(2.5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], 2.5);
  const ALLOC_RECORD* rec = h.Registry().Find(a);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->count, 4);
  EXPECT_EQ(rec->elemSize, 8);
  EXPECT_EQ(rec->destructor, nullptr);
}

// Lookups go by address, so two empty blocks sharing one address could not both have a record.
// Even a zero-byte request therefore has to yield a pointer of its own.
TEST(RuntimeVQHelper, EmptyArraysAreDistinctRegisteredBlocks) {
  CVQHelper h;
  double* a = h.CreateDoubleArray(1.0);
  double* b = h.CreateDoubleArray(1.0);
  void* c = h.AllocArray(0, 10);
  void* d = h.AllocBlock(0, nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_NE(c, d);
  EXPECT_EQ(h.Registry().Size(), 4u);
  EXPECT_TRUE(h.Registry().IsRegistered(a));
  EXPECT_TRUE(h.Registry().IsRegistered(b));
}

TEST(RuntimeVQHelper, CreateDoubleArrayWithCount) {
  CVQHelper h;
  h.SetBarCount(100);
  // The explicit count of 5 wins over the bar count of 100, and the true flag makes the fill zero
  // whatever value is passed.
  double* z = h.CreateDoubleArray(7.0, 5, true);
  double* v = h.CreateDoubleArray(7.0, 5, false);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(z[i], 0.0);
    // -0.0 compares equal to 0.0, so the sign needs a check of its own.
    EXPECT_FALSE(std::signbit(z[i]));
    EXPECT_EQ(v[i], 7.0);
  }
  EXPECT_EQ(h.Registry().Find(v)->count, 5);
}

TEST(RuntimeVQHelper, AllocArrayZeroFills) {
  CVQHelper h;
  // Dirty the heap first so a fill that was skipped would show.
  for (int round = 0; round < 4; ++round) {
    void* p = h.AllocBlock(4096, nullptr);
    std::memset(p, 0xAB, 4096);
    h.FreeBlock(p);
    // 16 x 256 asks for the same 4096 bytes that were just dirtied and freed, which makes it
    // likely that the allocator returns that memory.
    auto* a = static_cast<unsigned char*>(h.AllocArray(16, 256));
    for (int i = 0; i < 16 * 256; ++i) ASSERT_EQ(a[i], 0) << i;
    h.FreeBlock(a);
  }
}

TEST(RuntimeVQHelper, BadSizesFailCleanly) {
  CVQHelper h;
  EXPECT_THROW(h.AllocArray(8, -1), std::bad_alloc);
  EXPECT_THROW(h.AllocArray(-8, 1), std::bad_alloc);
  EXPECT_THROW(h.AllocBlock(-1, nullptr), std::bad_alloc);
  EXPECT_THROW(h.CreateDoubleArray(0.0, -5, true), std::bad_alloc);
  // The setter accepts a negative count; the failure comes only when an array is sized from it.
  h.SetBarCount(-3);
  EXPECT_THROW(h.CreateDoubleArray(1.0), std::bad_alloc);
  // INT32_MAX x INT32_MAX does not wrap to a small size: it is refused by the allocator.
  EXPECT_THROW(h.AllocArray(INT32_MAX, INT32_MAX), std::bad_alloc);
  // A refused request must leave no record behind, or a later clear would act on a block that was
  // never allocated.
  EXPECT_TRUE(h.Registry().Empty());
}

// Counts destructor calls and the element addresses they saw.
struct Counter {
  static std::vector<uintptr_t> seen;
  static void Destroy(void* p) { seen.push_back(reinterpret_cast<uintptr_t>(p)); }
};
std::vector<uintptr_t> Counter::seen;

// Three elements of 24 bytes are destroyed at offsets 0, 24 and 48, in that order. The detach
// before it is refused because the block has a destructor, and the refusal leaves the block
// registered, so the free still works.
TEST(RuntimeVQHelper, FreeBlockRunsDestructorPerElementInOrder) {
  Counter::seen.clear();
  CAllocRegistry reg;
  char* block = static_cast<char*>(reg.AllocRegisteredArray(24, 3, &Counter::Destroy));
  EXPECT_FALSE(reg.DetachBlock(block));
  reg.FreeBlock(block);
  const std::vector<uintptr_t> want = {reinterpret_cast<uintptr_t>(block), reinterpret_cast<uintptr_t>(block + 24),
                                       reinterpret_cast<uintptr_t>(block + 48)};
  EXPECT_EQ(Counter::seen, want);
  EXPECT_FALSE(reg.IsRegistered(block));
  // Not registered any more: a second free is ignored.
  reg.FreeBlock(block);
  EXPECT_EQ(Counter::seen.size(), 3u);
  // A zero-element array gets no destructor call.
  reg.FreeBlock(reg.AllocRegisteredArray(24, 0, &Counter::Destroy));
  EXPECT_EQ(Counter::seen.size(), 3u);
}

// A type registered element by element through New, tracking live objects.
struct Tracked {
  // live shows what is still constructed and destroyed counts destructor runs. Both are needed:
  // live alone could hide an extra construction paired with an extra destruction.
  static int live;
  static int destroyed;
  explicit Tracked(int v) : value(v) { ++live; }
  virtual ~Tracked() {
    --live;
    ++destroyed;
  }
  int value;
};
int Tracked::live = 0;
int Tracked::destroyed = 0;

struct ThrowsOnConstruct {
  ThrowsOnConstruct() { throw std::runtime_error("no"); }
  // Reports a test failure if anything destroys the storage after the constructor has thrown.
  ~ThrowsOnConstruct() { ADD_FAILURE() << "destructor of an object never constructed"; }
};

// Clearing also resets the bar count to 0, so a helper that is used again needs a new count before
// it makes bar-sized arrays. The second clear finds nothing, and the helper still accepts new
// objects afterwards.
TEST(RuntimeVQHelper, ClearFreesEveryBlockExactlyOnce) {
  Tracked::live = Tracked::destroyed = 0;
  CVQHelper h;
  h.SetBarCount(10);
  for (int i = 0; i < 50; ++i) {
    h.New<Tracked>(i);
    h.CreateDoubleArray(0.0);
    h.NewString(std::string(100, 'x'));  // heap-allocated text: ASan sees a leak or double free
    h.NewStringList()->push_back(std::string(100, 'y'));
  }
  EXPECT_EQ(Tracked::live, 50);
  h.Clear();
  EXPECT_EQ(Tracked::live, 0);
  EXPECT_EQ(Tracked::destroyed, 50);
  EXPECT_EQ(h.GetBarCount(), 0);
  EXPECT_TRUE(h.Registry().Empty());
  h.Clear();  // harmless
  EXPECT_EQ(Tracked::destroyed, 50);
  // Usable again.
  h.New<Tracked>(1);
  h.DestroyRegistry();
  // The 50 objects from the loop plus the one made after the clear: DestroyRegistry runs
  // destructors too.
  EXPECT_EQ(Tracked::destroyed, 51);
  EXPECT_TRUE(h.Registry().Empty());
}

TEST(RuntimeVQHelper, DestructorOfHelperFreesWhatIsLeft) {
  Tracked::live = Tracked::destroyed = 0;
  {
    auto* h = new CVQHelper;
    h->New<Tracked>(1);
    h->New<Tracked>(2);
    delete h;
  }
  EXPECT_EQ(Tracked::live, 0);
  EXPECT_EQ(Tracked::destroyed, 2);
}

// The exception has to reach the caller unchanged, with no record kept for the storage. A leftover
// record would later run the destructor on an object that never existed.
TEST(RuntimeVQHelper, FailedConstructionLeavesNothingRegistered) {
  CVQHelper h;
  EXPECT_THROW(h.New<ThrowsOnConstruct>(), std::runtime_error);
  EXPECT_TRUE(h.Registry().Empty());
}

// Detaching works only for a registered block without a destructor. A destructor that does nothing
// still counts as one, so passing DestroyNothing is a way to keep a plain block from being
// detached.
TEST(RuntimeVQHelper, DetachRules) {
  CVQHelper h;
  void* plain = h.AllocArray(1, 10);
  void* withNothing = h.AllocBlock(16, &VQHELPER::DestroyNothing);
  int local = 0;
  EXPECT_FALSE(h.DetachBlock(&local));  // not registered
  EXPECT_FALSE(h.DetachBlock(withNothing));
  EXPECT_TRUE(h.Registry().IsRegistered(withNothing));
  EXPECT_TRUE(h.DetachBlock(plain));
  EXPECT_FALSE(h.Registry().IsRegistered(plain));
  EXPECT_FALSE(h.DetachBlock(plain));  // already gone
  // The detached block is the caller's; the do-nothing block is freed by Clear (ASan
  // reports a leak otherwise).
  CAllocRegistry::ReleaseDetached(plain);
  h.Clear();
  EXPECT_TRUE(h.Registry().Empty());
}

// Sizes run from 8 to 1568 bytes, so allocation order need not match address order. Comparing with
// the sorted block list proves both the order of the walk and that each block was visited once.
TEST(RuntimeVQHelper, FreeAllArraysVisitsAscendingAddresses) {
  Counter::seen.clear();
  CAllocRegistry reg;
  std::vector<uintptr_t> blocks;
  for (int i = 0; i < 40; ++i) blocks.push_back(reinterpret_cast<uintptr_t>(reg.AllocBlock(8 + i * 40, &Counter::Destroy)));
  reg.FreeAllArrays();
  ASSERT_EQ(Counter::seen.size(), blocks.size());
  EXPECT_TRUE(std::is_sorted(Counter::seen.begin(), Counter::seen.end()));
  std::sort(blocks.begin(), blocks.end());
  EXPECT_EQ(Counter::seen, blocks);
}

// A destructor that frees another block of the same registry while the registry is being
// cleared: the walk must not be disturbed and nothing is freed twice.
struct Reentrant {
  static CAllocRegistry* reg;
  static void* other;
  static void Destroy(void*) {
    // The null check lets a test switch this behaviour off, since the callback has no parameter
    // for it.
    if (other != nullptr) {
      reg->FreeBlock(other);
      reg->AllocArray(8, 8);  // registered during the walk, freed before FreeAllArrays returns
    }
  }
};
CAllocRegistry* Reentrant::reg = nullptr;
void* Reentrant::other = nullptr;

TEST(RuntimeVQHelper, RegistryToleratesDestructorsThatTouchIt) {
  CAllocRegistry reg;
  Reentrant::reg = &reg;
  reg.AllocBlock(8, &Reentrant::Destroy);
  // This block has no destructor, so freeing it from inside Destroy does not call Destroy again.
  Reentrant::other = reg.AllocArray(8, 1);
  reg.FreeAllArrays();
  Reentrant::other = nullptr;
  EXPECT_TRUE(reg.Empty());
}

// A copy takes the bar count but none of the blocks, because each block must have one registry
// that frees it. Assignment likewise leaves the target's own blocks in place, so c still holds its
// single object after c = a.
TEST(RuntimeVQHelper, CopyStartsWithEmptyRegistry) {
  Tracked::live = Tracked::destroyed = 0;
  CVQHelper a;
  a.SetBarCount(7);
  a.New<Tracked>(1);
  CVQHelper b(a);
  EXPECT_EQ(b.GetBarCount(), 7);
  EXPECT_TRUE(b.Registry().Empty());
  CVQHelper c;
  c.New<Tracked>(2);
  c = a;
  EXPECT_EQ(c.GetBarCount(), 7);
  EXPECT_EQ(c.Registry().Size(), 1u);  // keeps its own block
  b.Clear();
  // Clearing the copy must not touch the objects owned by a and c.
  EXPECT_EQ(Tracked::live, 2);
  a.Clear();
  c.Clear();
  EXPECT_EQ(Tracked::live, 0);
  EXPECT_EQ(Tracked::destroyed, 2);
}

TEST(RuntimeVQHelper, RegisteredStringsUseTheirDestructors) {
  CVQHelper h;
  std::string* s = h.NewString("abc");
  std::vector<std::string>* l = h.NewStringList();
  EXPECT_EQ(*s, "abc");
  EXPECT_TRUE(l->empty());
  // The recorded destructor is what releases the text held inside the string object; freeing the
  // raw block alone would leak it. It is also why the detach below is refused.
  EXPECT_EQ(h.Registry().Find(s)->destructor, &VQHELPER::DestroyString);
  EXPECT_EQ(h.Registry().Find(l)->destructor, &VQHELPER::DestroyStringList);
  EXPECT_FALSE(h.DetachBlock(s));
}

}  // namespace
