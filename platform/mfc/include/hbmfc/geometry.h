// CPoint, CSize and CRect: the platform's POINT, SIZE and RECT with the
// class library's operations. Part of <afxwin.h>.
#pragma once

#include <utility>

// Gives the platform's size, point and rectangle structures value semantics and arithmetic. None
// of the three classes adds a data member or a virtual function, so each keeps the layout of its
// base structure and can stand where the platform expects one. Points and sizes combine by kind: a
// point moved by a size is a point, and the distance between two points is a size. Rectangles
// build on both, and their moving and resizing overloads funnel into one four-edge routine each.
// Coordinates are plain integers with no overflow check.
class CSize : public tagSIZE {
 public:
  CSize() noexcept { cx = cy = 0; }
  CSize(int initCX, int initCY) noexcept {
    cx = initCX;
    cy = initCY;
  }
  CSize(SIZE initSize) noexcept { cx = initSize.cx, cy = initSize.cy; }
  BOOL operator==(SIZE size) const noexcept { return cx == size.cx && cy == size.cy; }
  BOOL operator!=(SIZE size) const noexcept { return !(*this == size); }
  CSize operator+(SIZE size) const noexcept { return CSize(cx + size.cx, cy + size.cy); }
  CSize operator-(SIZE size) const noexcept { return CSize(cx - size.cx, cy - size.cy); }
};

class CPoint : public tagPOINT {
 public:
  CPoint() noexcept { x = y = 0; }
  CPoint(int initX, int initY) noexcept {
    x = initX;
    y = initY;
  }
  CPoint(POINT initPt) noexcept { x = initPt.x, y = initPt.y; }
  CPoint(SIZE initSize) noexcept { x = initSize.cx, y = initSize.cy; }
  // The point packed in a message's lParam (signed 16-bit halves).
  explicit CPoint(LPARAM dwPoint) noexcept {
    // The macros sign-extend each 16-bit half, so a low word of 0xFFFB gives -5 and not 65531.
    // Coordinates left of or above the origin depend on this.
    x = GET_X_LPARAM(dwPoint);
    y = GET_Y_LPARAM(dwPoint);
  }
  void Offset(int xOffset, int yOffset) noexcept { x += xOffset, y += yOffset; }
  void Offset(POINT point) noexcept { Offset(point.x, point.y); }
  void Offset(SIZE size) noexcept { Offset(size.cx, size.cy); }
  BOOL operator==(POINT point) const noexcept { return x == point.x && y == point.y; }
  BOOL operator!=(POINT point) const noexcept { return !(*this == point); }
  void operator+=(SIZE size) noexcept { Offset(size); }
  void operator-=(SIZE size) noexcept { Offset(-size.cx, -size.cy); }
  void operator+=(POINT point) noexcept { Offset(point); }
  void operator-=(POINT point) noexcept { Offset(-point.x, -point.y); }
  CPoint operator+(SIZE size) const noexcept { return CPoint(x + size.cx, y + size.cy); }
  CPoint operator-(SIZE size) const noexcept { return CPoint(x - size.cx, y - size.cy); }
  CPoint operator+(POINT point) const noexcept { return CPoint(x + point.x, y + point.y); }
  // Gives a distance rather than a position: (10, 8) minus (4, 3) is the size (6, 5), and adding
  // that to (4, 3) leads back to (10, 8).
  CSize operator-(POINT point) const noexcept { return CSize(x - point.x, y - point.y); }
  CPoint operator-() const noexcept { return CPoint(-x, -y); }
};

// The left and top edges belong to the rectangle, the right and bottom ones do not. Edges are
// stored as given, so they may be reversed until NormalizeRect is called.
class CRect : public tagRECT {
 public:
  CRect() noexcept { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) noexcept {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  CRect(const RECT& srcRect) noexcept { CopyRect(&srcRect); }
  CRect(LPCRECT lpSrcRect) noexcept { CopyRect(lpSrcRect); }
  // The far corner is the sum: point (10, 20) with size (30, 40) gives edges 10, 20, 40, 60.
  CRect(POINT point, SIZE size) noexcept : CRect(point.x, point.y, point.x + size.cx, point.y + size.cy) {}
  CRect(POINT topLeft, POINT bottomRight) noexcept : CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y) {}

  int Width() const noexcept { return right - left; }
  int Height() const noexcept { return bottom - top; }
  CSize Size() const noexcept { return CSize(Width(), Height()); }
  // Relies on left and top lying next to each other as x and y do in a point. The reference
  // aliases the rectangle, so writing through it moves that corner alone and changes the size.
  CPoint& TopLeft() noexcept { return *reinterpret_cast<CPoint*>(&left); }
  CPoint& BottomRight() noexcept { return *reinterpret_cast<CPoint*>(&right); }
  const CPoint& TopLeft() const noexcept { return *reinterpret_cast<const CPoint*>(&left); }
  const CPoint& BottomRight() const noexcept { return *reinterpret_cast<const CPoint*>(&right); }
  // Division rounds toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
  CPoint CenterPoint() const noexcept { return CPoint((left + right) / 2, (top + bottom) / 2); }

  operator LPRECT() noexcept { return this; }
  operator LPCRECT() const noexcept { return this; }

  // One axis without extent is enough, and reversed edges count as empty too.
  BOOL IsRectEmpty() const noexcept { return left >= right || top >= bottom; }
  // Stricter than empty: (5, 5, 5, 5) is empty but not null.
  BOOL IsRectNull() const noexcept { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  BOOL PtInRect(POINT point) const noexcept {
    // With the far edges excluded, two rectangles sharing an edge never both contain a point on
    // it.
    return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
  }
  void SetRect(int x1, int y1, int x2, int y2) noexcept { *this = CRect(x1, y1, x2, y2); }
  void SetRectEmpty() noexcept { SetRect(0, 0, 0, 0); }
  // The source is read unchecked, so it must not be NULL; the constructors taking a rectangle rely
  // on this too.
  void CopyRect(LPCRECT lpSrcRect) noexcept {
    left = lpSrcRect->left, top = lpSrcRect->top, right = lpSrcRect->right, bottom = lpSrcRect->bottom;
  }
  BOOL EqualRect(LPCRECT lpRect) const noexcept {
    return left == lpRect->left && top == lpRect->top && right == lpRect->right && bottom == lpRect->bottom;
  }

  void InflateRect(int x, int y) noexcept { InflateRect(x, y, x, y); }
  void InflateRect(SIZE size) noexcept { InflateRect(size.cx, size.cy); }
  // The four fields serve as amounts per side, not as a position.
  void InflateRect(LPCRECT lpRect) noexcept { InflateRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
  // Positive amounts push each edge outward: (10, 10, 20, 20) inflated by 2 and 3 becomes (8, 7,
  // 22, 23), so the width grows by twice the x amount.
  void InflateRect(int l, int t, int r, int b) noexcept { left -= l, top -= t, right += r, bottom += b; }
  void DeflateRect(int x, int y) noexcept { InflateRect(-x, -y); }
  void DeflateRect(SIZE size) noexcept { InflateRect(-size.cx, -size.cy); }
  void DeflateRect(LPCRECT lpRect) noexcept { DeflateRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
  // Nothing stops the edges from crossing: a width of 4 deflated by 3 on both sides becomes -2,
  // which IsRectEmpty reports as empty.
  void DeflateRect(int l, int t, int r, int b) noexcept { InflateRect(-l, -t, -r, -b); }
  void OffsetRect(int x, int y) noexcept { left += x, top += y, right += x, bottom += y; }
  void OffsetRect(POINT point) noexcept { OffsetRect(point.x, point.y); }
  void OffsetRect(SIZE size) noexcept { OffsetRect(size.cx, size.cy); }
  void NormalizeRect() noexcept {
    // Each axis is put in order on its own: (20, 5, 10, 15) becomes (10, 5, 20, 15).
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  // FALSE (and an empty rectangle) when the two do not overlap.
  BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) noexcept { return ::IntersectRect(this, lpRect1, lpRect2); }

  // Compares edges, so two empty rectangles at different places are unequal.
  BOOL operator==(const RECT& rect) const noexcept { return EqualRect(&rect); }
  BOOL operator!=(const RECT& rect) const noexcept { return !EqualRect(&rect); }
  void operator+=(POINT point) noexcept { OffsetRect(point); }
  void operator-=(POINT point) noexcept { OffsetRect(-point.x, -point.y); }
  CRect operator+(POINT point) const noexcept {
    CRect r(*this);
    r.OffsetRect(point);
    return r;
  }
  CRect operator-(POINT point) const noexcept {
    CRect r(*this);
    r.OffsetRect(-point.x, -point.y);
    return r;
  }
};
