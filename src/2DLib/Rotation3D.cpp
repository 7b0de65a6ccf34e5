#include "2DLib/Rotation3D.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr float kPi = 3.1415927f;
constexpr double kTwoPi = 6.2831855f;
// Shorter vectors have no direction to speak of.
constexpr float kShortest = 0.00001f;

// The angle of (along, across) measured from `along`, in [-π/2, 3π/2):
// asin of the normalised `across`, mirrored when `along` points backwards.
// The sine is shrunk a hair so that asin never sees a value above 1.
float PlaneAngle(float along, float across, float& r) {
    r = std::sqrt(along * along + across * across);
    const float s = std::fabs(r) < kShortest ? 0.0f : across / r * 0.9999999f;
    float theta = std::asin(s);
    if (along < 0) theta = kPi - theta;
    return theta;
}

void ToRecord(const Matrix3& p, RecordMatrix m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = p[static_cast<size_t>(r * 3 + c)];
}

void FromRecord(const RecordMatrix m, Matrix3& p) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) p[static_cast<size_t>(r * 3 + c)] = m[r][c];
}

void CopyRecord(const RecordMatrix from, RecordMatrix to) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) to[r][c] = from[r][c];
}

// acos of a normalised component, in [0, 2π): the second half of the turn
// when `flip` says the other component lies on that side. A pair of zeros
// has no angle; it gives 0 rather than 0 / 0.
double HalfTurnAngle(double component, double other, bool flipWhenOtherNegative) {
    const double r = std::sqrt(component * component + other * other);
    if (r == 0) return 0;
    double angle = std::acos(std::clamp(component / r, -1.0, 1.0));
    const bool negative = other / r < 0;
    if (negative == flipWhenOtherNegative && other != 0) angle = kTwoPi - angle;
    return angle;
}

float StoredAngle(double angle) {
    const float f = static_cast<float>(angle);
    return f >= static_cast<float>(kTwoPi) || f < 0 ? 0.0f : f;
}

} // namespace

void Identity(Matrix3& m) { m = {1, 0, 0, 0, 1, 0, 0, 0, 1}; }

void Identity(RecordMatrix m) {
    Matrix3 p;
    Identity(p);
    ToRecord(p, m);
}

void RotX(Matrix3& m, float a) {
    const float c = std::cos(a), s = std::sin(a);
    m = {1, 0, 0, 0, c, -s, 0, s, c};
}

void RotY(Matrix3& m, float b) {
    const float c = std::cos(b), s = std::sin(b);
    m = {c, 0, s, 0, 1, 0, -s, 0, c};
}

void RotZ(Matrix3& m, float c) {
    const float co = std::cos(c), s = std::sin(c);
    m = {co, -s, 0, s, co, 0, 0, 0, 1};
}

void EulerToMatrix(Matrix3& m, float a, float b, float c, int order) {
    Matrix3 x, y, z;
    RotX(x, a);
    RotY(y, b);
    RotZ(z, c);
    // The rightmost factor acts first: start from it and multiply the
    // others on from the left.
    const Matrix3* factors[3] = {};
    switch (order) {
        case 0: factors[0] = &x, factors[1] = &y, factors[2] = &z; break;
        case 1: factors[0] = &x, factors[1] = &z, factors[2] = &y; break;
        case 2: factors[0] = &y, factors[1] = &x, factors[2] = &z; break;
        case 3: factors[0] = &y, factors[1] = &z, factors[2] = &x; break;
        case 4: factors[0] = &z, factors[1] = &x, factors[2] = &y; break;
        case 5: factors[0] = &z, factors[1] = &y, factors[2] = &x; break;
        default: Identity(m); return;
    }
    m = *factors[0];
    Multiply(m, *factors[1]);
    Multiply(m, *factors[2]);
}

void EulerToMatrix(RecordMatrix m, float a, float b, float c) {
    Matrix3 p;
    EulerToMatrix(p, a, b, c, 0);
    ToRecord(p, m);
}

void Multiply(Matrix3& a, const Matrix3& b) {
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float sum = 0;
            for (int k = 0; k < 3; ++k) sum += b[static_cast<size_t>(i * 3 + k)] * a[static_cast<size_t>(k * 3 + j)];
            r[static_cast<size_t>(i * 3 + j)] = sum;
        }
    a = r;
}

void Multiply(RecordMatrix a, const RecordMatrix b) {
    Matrix3 pa, pb;
    FromRecord(a, pa);
    FromRecord(b, pb);
    Multiply(pa, pb);
    ToRecord(pa, a);
}

void MultiplyTransposed(Matrix3& a, const Matrix3& b) {
    Matrix3 t = b;
    Transpose(t);
    Multiply(a, t);
}

void Transpose(Matrix3& m) {
    std::swap(m[1], m[3]);
    std::swap(m[2], m[6]);
    std::swap(m[5], m[7]);
}

void Transform(float& x, float& y, float& z, const Matrix3& m) {
    const float v[3] = {x, y, z};
    x = m[0] * v[0] + m[1] * v[1] + m[2] * v[2];
    y = m[3] * v[0] + m[4] * v[1] + m[5] * v[2];
    z = m[6] * v[0] + m[7] * v[1] + m[8] * v[2];
}

void Transform(float& x, float& y, float& z, const RecordMatrix m) {
    Matrix3 p;
    FromRecord(m, p);
    Transform(x, y, z, p);
}

void TransformTransposed(float& x, float& y, float& z, const Matrix3& m) {
    Matrix3 t = m;
    Transpose(t);
    Transform(x, y, z, t);
}

void TransformTransposed(float& x, float& y, float& z, const RecordMatrix m) {
    Matrix3 p;
    FromRecord(m, p);
    TransformTransposed(x, y, z, p);
}

float ReduceX(float&, float& y, float& z) {
    float r = 0;
    const float theta = PlaneAngle(y, z, r);
    y = r;
    z = 0;
    return theta;
}

float ReduceY(float& x, float&, float& z) {
    float r = 0;
    const float theta = PlaneAngle(z, x, r);
    x = 0;
    z = r;
    return theta;
}

float ReduceZ(float& x, float& y, float&) {
    float r = 0;
    const float theta = PlaneAngle(y, -x, r);
    x = 0;
    y = r;
    return theta;
}

void DirectionToAngles(int order, float& a, float& b, float& c, float x, float y, float z) {
    // Each order's reductions, outermost factor first.
    static constexpr char kSequences[kAxisOrderCount][4] = {"zyx", "yzx", "zxy", "xzy", "yxz", "xyz"};
    if (order < 0 || order >= kAxisOrderCount) order = 0;
    for (const char* axis = kSequences[order]; *axis; ++axis) {
        switch (*axis) {
            case 'x': a = ReduceX(x, y, z); break;
            case 'y': b = ReduceY(x, y, z); break;
            default: c = ReduceZ(x, y, z); break;
        }
    }
}

void FaceTarget(RdxObject& object) {
    if (!object.target) return;
    const RdxObject& t = *object.target;
    DirectionToAngles(static_cast<int>(object.flags & kRdxObjectOrderMask), object.angleA, object.angleB,
                      object.angleC, object.world[0] - t.world[0], object.world[1] - t.world[1],
                      object.world[2] - t.world[2]);
}

void ShowObject(RdxObject& object, bool visible) {
    if (visible) object.flags &= ~kRdxObjectHidden;
    else object.flags |= kRdxObjectHidden;
}

void RotateObject(RdxObject& object, float a, float b, float c) {
    RecordMatrix turn;
    EulerToMatrix(turn, a, b, c);
    Multiply(object.orientation, turn);
}

void PointObjectAt(RdxObject& object, float x, float y, float z) {
    DirectionToAngles(static_cast<int>(object.flags & kRdxObjectOrderMask), object.angleA, object.angleB,
                      object.angleC, x, y, z);
}

void GetOrientation(const RdxObject& object, RecordMatrix m) { CopyRecord(object.orientation, m); }
void GetOrientation(const RdxObject& object, Matrix3& m) { FromRecord(object.orientation, m); }
void SetOrientation(RdxObject& object, const RecordMatrix m) { CopyRecord(m, object.orientation); }
void SetOrientation(RdxObject& object, const Matrix3& m) { ToRecord(m, object.orientation); }
void GetSecondMatrix(const RdxObject& object, RecordMatrix m) { CopyRecord(object.secondMatrix, m); }
void GetSecondMatrix(const RdxObject& object, Matrix3& m) { FromRecord(object.secondMatrix, m); }
void SetSecondMatrix(RdxObject& object, const RecordMatrix m) { CopyRecord(m, object.secondMatrix); }
void SetSecondMatrix(RdxObject& object, const Matrix3& m) { ToRecord(m, object.secondMatrix); }

void MatrixToEulerZYX(const Matrix3& packed, float& a, float& b, float& c) {
    double m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) m[r][k] = packed[static_cast<size_t>(r * 3 + k)];

    // c from the first column's x and y; turn every column back by it.
    const double angleC = HalfTurnAngle(m[0][0], m[1][0], true);
    const double cc = std::cos(angleC), sc = std::sin(angleC);
    for (int k = 0; k < 3; ++k) {
        const double x = m[0][k], y = m[1][k];
        m[0][k] = x * cc + y * sc;
        m[1][k] = -x * sc + y * cc;
    }
    // The first column is now (cos b, 0, -sin b), a unit vector whatever a
    // is, so b always comes from it (the third column would carry the sign
    // of cos a and give another rotation where it is negative).
    const double angleB = HalfTurnAngle(m[0][0], m[2][0], false);
    const double cb = std::cos(angleB), sb = std::sin(angleB);
    for (int k = 0; k < 3; ++k) {
        const double x = m[0][k], z = m[2][k];
        m[0][k] = x * cb - z * sb;
        m[2][k] = x * sb + z * cb;
    }
    // What is left is Rx(a): its third column is (0, -sin a, cos a).
    const double angleA = HalfTurnAngle(m[2][2], m[1][2], false);
    a = StoredAngle(angleA);
    b = StoredAngle(angleB);
    c = StoredAngle(angleC);
}

} // namespace velmora
