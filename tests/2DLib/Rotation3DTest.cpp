// The rotation toolkit (matrices, Euler angles of the six axis orders, the
// reduction of a direction to angles), the 3D object that places and turns a
// record of the graphics library, and the 3D cursor.
#include "2DLib/3DCursor.h"
#include "2DLib/RDX2D_3DObject.h"
#include "2DLib/Rotation3D.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "kit/GraphicsLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace velmora {
namespace {

constexpr float kPi = 3.14159265f;

void ExpectNear(const Matrix3& actual, const Matrix3& expected, float tolerance, const std::string& what) {
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " element " << i;
}

Matrix3 Product(const Matrix3& left, const Matrix3& right) {
    Matrix3 m = right;
    Multiply(m, left); // right becomes left · right
    return m;
}

// A direction on the unit sphere, drawn evenly.
struct RandomDirections {
    std::mt19937 engine{20261217};
    std::normal_distribution<float> normal{0.0f, 1.0f};
    void Next(float& x, float& y, float& z) {
        do {
            x = normal(engine), y = normal(engine), z = normal(engine);
        } while (x * x + y * y + z * z < 0.01f);
    }
};

TEST(RotationToolkit, EulerMatricesOfTheOrders) {
    Matrix3 identity, quarter, rx, ry, rz;
    Identity(identity);
    RotX(quarter, kPi / 2);
    EXPECT_NEAR(quarter[5], -1.0f, 1e-6f); // a quarter turn about x takes y onto z
    EXPECT_NEAR(quarter[7], 1.0f, 1e-6f);
    RotX(rx, 0.3f);
    RotY(ry, 0.4f);
    RotZ(rz, -1.1f);
    auto product = [](const Matrix3& l, const Matrix3& m, const Matrix3& r) { return Product(Product(l, m), r); };
    struct Case {
        const char* what;
        float a, b, c;
        int order;
        Matrix3 expected;
    };
    const Case cases[] = {
        {"order 0, no turn", 0, 0, 0, 0, identity},
        {"order 5, a = pi/2 alone", kPi / 2, 0, 0, 5, quarter},
        {"order 0", 0.3f, 0.4f, -1.1f, 0, product(rz, ry, rx)},
        {"order 1", 0.3f, 0.4f, -1.1f, 1, product(ry, rz, rx)},
        {"order 2", 0.3f, 0.4f, -1.1f, 2, product(rz, rx, ry)},
        {"order 3", 0.3f, 0.4f, -1.1f, 3, product(rx, rz, ry)},
        {"order 4", 0.3f, 0.4f, -1.1f, 4, product(ry, rx, rz)},
        {"order 5", 0.3f, 0.4f, -1.1f, 5, product(rx, ry, rz)},
        {"an order that does not exist", 0.3f, 0.4f, -1.1f, 6, identity},
    };
    for (const Case& c : cases) {
        Matrix3 m;
        EulerToMatrix(m, c.a, c.b, c.c, c.order);
        ExpectNear(m, c.expected, 1e-6f, c.what);
    }
    // The record-row form is order 0.
    RecordMatrix record;
    EulerToMatrix(record, 0.3f, 0.4f, -1.1f);
    RdxObject object{};
    SetOrientation(object, record);
    Matrix3 packed;
    GetOrientation(object, packed);
    ExpectNear(packed, cases[2].expected, 1e-6f, "record rows");
}

TEST(RotationToolkit, ProductsAndTransforms) {
    Matrix3 a, b;
    EulerToMatrix(a, 0.2f, -0.7f, 1.3f, 0);
    EulerToMatrix(b, 1.0f, 0.5f, -0.3f, 2);
    Matrix3 ba = a;
    Multiply(ba, b);
    float x = 0.3f, y = -1.2f, z = 0.8f;
    // B·A applied is A then B.
    float x1 = x, y1 = y, z1 = z;
    Transform(x1, y1, z1, a);
    Transform(x1, y1, z1, b);
    float x2 = x, y2 = y, z2 = z;
    Transform(x2, y2, z2, ba);
    EXPECT_NEAR(x1, x2, 1e-5f);
    EXPECT_NEAR(y1, y2, 1e-5f);
    EXPECT_NEAR(z1, z2, 1e-5f);
    // The transposed forms undo a rotation.
    TransformTransposed(x2, y2, z2, ba);
    EXPECT_NEAR(x2, x, 1e-5f);
    EXPECT_NEAR(y2, y, 1e-5f);
    EXPECT_NEAR(z2, z, 1e-5f);
    MultiplyTransposed(ba, b);
    ExpectNear(ba, a, 1e-5f, "Bt.B.A");
    // The record-row forms behave as the packed ones.
    RdxObject object{};
    SetSecondMatrix(object, a);
    RecordMatrix rows, rowsB;
    GetSecondMatrix(object, rows);
    SetSecondMatrix(object, b);
    GetSecondMatrix(object, rowsB);
    Multiply(rows, rowsB);
    SetOrientation(object, rows);
    Matrix3 packed;
    GetOrientation(object, packed);
    Matrix3 expected = a;
    Multiply(expected, b);
    ExpectNear(packed, expected, 1e-6f, "record product");
    float x3 = x, y3 = y, z3 = z;
    Transform(x3, y3, z3, rows);
    TransformTransposed(x3, y3, z3, rows);
    EXPECT_NEAR(x3, x, 1e-5f);
    EXPECT_NEAR(z3, z, 1e-5f);
}

TEST(RotationToolkit, Reductions) {
    enum Axis { X, Y, Z };
    struct Case {
        Axis axis;
        float x, y, z;
        float angle;
        float rx, ry, rz; // the vector afterwards
    };
    const Case cases[] = {
        {X, 9, -0.5f, 0.7f, 2.191f, 9, 0.8602f, 0},
        {X, 0, 0.6f, -0.8f, -0.9273f, 0, 1, 0},
        {Y, 0.6f, 9, 0.8f, 0.6435f, 0, 9, 1},
        {Y, -0.6f, 9, -0.8f, 3.7851f, 0, 9, 1},
        {Z, 0.6f, 0.8f, 9, -0.6435f, 0, 1, 9},
        {Z, 0.4f, -0.5f, 9, 3.8163f, 0, 0.6403f, 9},
        // Shorter than 0.00001 in the plane: no direction, 0 or a half turn
        // by the sign of the component the reduction turns onto.
        {X, 5, 0.000004f, 0.000004f, 0, 5, 0.0000057f, 0},
        {X, 5, -0.000004f, 0.000004f, kPi, 5, 0.0000057f, 0},
        {Y, 0.000001f, 5, -0.000002f, kPi, 0, 5, 0.0000022f},
        {Z, 0.000003f, -0.000001f, 5, kPi, 0, 0.0000032f, 5},
        {Z, 0, 0, 5, 0, 0, 0, 5},
    };
    for (const Case& c : cases) {
        float x = c.x, y = c.y, z = c.z;
        const float angle = c.axis == X ? ReduceX(x, y, z) : c.axis == Y ? ReduceY(x, y, z) : ReduceZ(x, y, z);
        const std::string what = std::string("XYZ").substr(c.axis, 1) + " of " + std::to_string(c.x) + ", " +
                                 std::to_string(c.y) + ", " + std::to_string(c.z);
        EXPECT_NEAR(angle, c.angle, 0.0005f) << what;
        EXPECT_GE(angle, -kPi / 2) << what;
        EXPECT_LT(angle, 3 * kPi / 2) << what;
        EXPECT_NEAR(x, c.rx, 0.0001f) << what;
        EXPECT_NEAR(y, c.ry, 0.0001f) << what;
        EXPECT_NEAR(z, c.rz, 0.0001f) << what;
    }
}

TEST(RotationToolkit, DirectionsToAngles) {
    float a = 9, b = 9, c = 9;
    DirectionToAngles(0, a, b, c, 0.4f, -0.5f, 0.7f);
    EXPECT_NEAR(a, 0.8299f, 0.0001f);
    EXPECT_NEAR(b, 0.0f, 0.0001f);
    EXPECT_NEAR(c, 3.8163f, 0.0001f);

    // For orders 0 to 4 the angles' matrix turns the y axis onto the
    // direction, and one angle is 0 or a half turn.
    RandomDirections directions;
    for (int order = 0; order <= 4; ++order) {
        for (int i = 0; i < 50; ++i) {
            float x, y, z;
            directions.Next(x, y, z);
            DirectionToAngles(order, a, b, c, x, y, z);
            Matrix3 m;
            EulerToMatrix(m, a, b, c, order);
            const float length = std::sqrt(x * x + y * y + z * z);
            EXPECT_NEAR(m[1], x / length, 1e-4f) << "order " << order << " #" << i;
            EXPECT_NEAR(m[4], y / length, 1e-4f) << "order " << order << " #" << i;
            EXPECT_NEAR(m[7], z / length, 1e-4f) << "order " << order << " #" << i;
            // The second reduction's angle for orders 0 and 1, the last's after.
            const float* fixedAngle[5] = {&b, &c, &b, &b, &c};
            const float fixed = *fixedAngle[order];
            EXPECT_TRUE(std::fabs(fixed) < 1e-6f || std::fabs(fixed - kPi) < 1e-6f) << "order " << order << " #" << i;
        }
    }
}

TEST(RotationToolkit, MatrixToAnglesRebuildsTheMatrix) {
    std::mt19937 engine(7);
    std::uniform_real_distribution<float> angle(-kPi, kPi);
    auto rebuilds = [](const Matrix3& m, const std::string& what) {
        float a = -1, b = -1, c = -1;
        MatrixToEulerZYX(m, a, b, c);
        for (float v : {a, b, c}) {
            ASSERT_TRUE(std::isfinite(v)) << what;
            EXPECT_GE(v, 0.0f) << what;
            EXPECT_LT(v, 2 * kPi) << what;
        }
        Matrix3 back;
        EulerToMatrix(back, a, b, c, 0);
        ExpectNear(back, m, 2e-4f, what);
    };
    // Whatever the sign of cos a.
    for (int i = 0; i < 100; ++i) {
        Matrix3 m;
        EulerToMatrix(m, angle(engine), angle(engine) / 2, angle(engine), 0);
        rebuilds(m, "random rotation #" + std::to_string(i));
    }
    // The first column exactly on the z axis (cos b = 0): c cannot be told
    // from it. Ry(±pi/2) · Rx(a), written out so that the zeros are zeros.
    for (float sign : {1.0f, -1.0f})
        for (float a : {0.0f, 0.7f, 2.5f}) {
            const float s = std::sin(a), c = std::cos(a);
            const Matrix3 m = {0, sign * s, sign * c, 0, c, -s, -sign, 0, 0};
            rebuilds(m, "b " + std::to_string(sign) + " pi/2, a " + std::to_string(a));
        }
    Matrix3 identity;
    Identity(identity);
    rebuilds(identity, "identity");
}

// A screen of 640 by 480 whose projection has scales 400 and 300 and its
// centre in the middle, and an object record seen at depth 10.
class Object3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(640, 480));
        rdx_SetZoomFactor(400, 300, 1);
        record.view[0] = 2.0f;
        record.view[1] = -1.0f;
        record.view[2] = 10.0f;
        record.radius = 1.5f;
        record.flags = 0x17; // axis order 7 is none; hidden
        Identity(record.orientation);
    }
    void TearDown() override { rdx_SetZoomFactor(1, 1, 1); }
    RdxObject record{};
};

TEST_F(Object3DTest, ScreenPosition) {
    CRDX2D_3DObject object;
    object.SetPos(33, 44);
    object.SetSize(21, 11, 0);
    Vector3 pos;
    object.GetScreenPos(pos);
    EXPECT_EQ(pos.x, 33.0f) << "no record";
    object.SetObject(&record);
    object.GetScreenPos(pos);
    EXPECT_FLOAT_EQ(pos.x, 400 * 2.0f / 10 + 320 - 10);
    EXPECT_FLOAT_EQ(pos.y, 300 * -1.0f / 10 + 240 - 5);
    EXPECT_EQ(pos.z, 0.0f);
    object.SetVisible(false);
    EXPECT_EQ(record.flags, 0x17u);
    object.GetScreenPos(pos);
    EXPECT_EQ(pos.x, 33.0f) << "hidden";
    EXPECT_EQ(pos.y, 44.0f) << "hidden";
    object.SetVisible(true);
    EXPECT_EQ(record.flags, 0x07u);
    record.view[2] = 0;
    object.GetScreenPos(pos);
    EXPECT_EQ(pos.x, 33.0f) << "at depth 0";
    EXPECT_TRUE(object.SetWorldPos(1, 2, 3));
    EXPECT_EQ(record.world[2], 3.0f);
    object.Reset();
    EXPECT_EQ(object.GetObject(), nullptr);
    EXPECT_FALSE(object.SetWorldPos(1, 2, 3));
}

TEST_F(Object3DTest, TurningAndPointing) {
    CRDX2D_3DObject object;
    object.Rotate(0.5f, 0.5f, 0.5f); // no record: nothing to turn
    object.SetObject(&record);
    Matrix3 start;
    EulerToMatrix(start, 0.1f, 0.2f, 0.3f, 3);
    SetOrientation(record, start);
    object.Rotate(0.4f, -0.2f, 1.0f);
    Matrix3 turn, expected = start, now;
    EulerToMatrix(turn, 0.4f, -0.2f, 1.0f, 0);
    Multiply(expected, turn);
    GetOrientation(record, now);
    ExpectNear(now, expected, 1e-6f, "turned");

    // The record's own axis order decides the angles.
    record.flags = 1;
    object.PointAt(0.4f, -0.5f, 0.7f);
    float a, b, c;
    DirectionToAngles(1, a, b, c, 0.4f, -0.5f, 0.7f);
    EXPECT_EQ(record.angleA, a);
    EXPECT_EQ(record.angleB, b);
    EXPECT_EQ(record.angleC, c);

    // Facing a target: the direction from the target to the object.
    RdxObject target{};
    target.world[0] = 1, target.world[1] = 2, target.world[2] = 3;
    record.world[0] = 1.4f, record.world[1] = 1.5f, record.world[2] = 3.7f;
    record.flags = 0;
    record.target = &target;
    FaceTarget(record);
    EXPECT_NEAR(record.angleA, 0.8299f, 1e-4f);
    EXPECT_NEAR(record.angleC, 3.8163f, 1e-4f);
    record.target = nullptr;
    record.angleA = 5;
    FaceTarget(record);
    EXPECT_EQ(record.angleA, 5.0f) << "no target, no turn";
}

class Cursor : public C3DCursor {
public:
    bool Load(std::string, int) override { return true; }
    bool LoadExtra(std::string) override { return true; }
};

TEST_F(Object3DTest, CursorSizeAndArea) {
    Cursor cursor;
    EXPECT_EQ(cursor.GetClassName(), "C3DCursor");
    cursor.CDrawable::SetSize(7, 8, 9);
    Point3 size{1, 1, 1};
    cursor.GetSize3(size);
    EXPECT_EQ(size, (Point3{0, 0, 0})) << "no record";

    cursor.SetObject(&record);
    EXPECT_EQ(record.flags, kRdxObjectCursor) << "order 0, shown, the cursor mark";
    cursor.GetSize3(size);
    // The diameter at depth 10: 400 × 3 / 10, the same both ways.
    EXPECT_EQ(size, (Point3{120, 120, 0}));
    record.view[2] = 0;
    cursor.GetSize3(size);
    EXPECT_EQ(size, (Point3{7, 8, 9})) << "at depth 0";
    cursor.SetVisible(false);
    EXPECT_EQ(record.flags, kRdxObjectCursor | kRdxObjectHidden);
    cursor.GetSize3(size);
    EXPECT_EQ(size, (Point3{0, 0, 0})) << "hidden";
    cursor.SetVisible(true);

    // Neither placed nor sized from outside; every frame redraws the screen.
    EXPECT_TRUE(cursor.SetPos3(Point3{5, 5, 5}));
    EXPECT_TRUE(cursor.SetSize3(Point3{50, 50, 0}));
    Point3 pos{-1, -1, -1};
    cursor.GetPos3(pos);
    EXPECT_EQ(pos, (Point3{-1, -1, -1}));
    const int32_t oldW = g_ScreenWidth, oldH = g_ScreenHeight;
    g_ScreenWidth = 640, g_ScreenHeight = 480;
    cursor.AddClipRect(Point3{});
    Rect update;
    cursor.GetUpdateRect(update);
    EXPECT_EQ(update, (Rect{0, 0, 640, 480}));
    g_ScreenWidth = oldW, g_ScreenHeight = oldH;

    cursor.PointAt(4, -5, 7);
    EXPECT_NEAR(record.angleA, 0.8299f, 1e-4f);
    cursor.Rotate(0, 0, kPi);
    Matrix3 now;
    GetOrientation(record, now);
    EXPECT_NEAR(now[0], -1.0f, 1e-6f);
    cursor.ClearObject();
    EXPECT_EQ(cursor.GetObject(), nullptr);
    cursor.SetObject(nullptr);
    cursor.PointAt(1, 1, 1); // nothing to point
}

} // namespace
} // namespace velmora
