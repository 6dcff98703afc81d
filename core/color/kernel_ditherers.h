#pragma once

#include "color/dither_engine.h"
#include "color/error_rows.h"

namespace avuz {

// Base of the kernels that spread the error over this row and the next two,
// up to two pixels to each side.
class T5by3Ditherer : public TDitherEngine {
public:
  T5by3Ditherer(int rowWidth, TColorLookup& lookup, int errorDivisor = 1);

  std::uint8_t DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& outRed,
                           std::uint8_t& outGreen, std::uint8_t& outBlue) override;
  void EndRow() override;

protected:
  // Spreads a non-zero error of one channel around the column of the pixel
  // just matched.
  virtual void Distribute(int channel, int column, int error) = 0;

  const int ErrorDivisor;
  ErrorRows errors_;
};

class TStuckiDitherer : public T5by3Ditherer {
public:
  TStuckiDitherer(int rowWidth, TColorLookup& lookup);

protected:
  void Distribute(int channel, int column, int error) override;
};

class TSierraDitherer : public T5by3Ditherer {
public:
  TSierraDitherer(int rowWidth, TColorLookup& lookup);

protected:
  void Distribute(int channel, int column, int error) override;
};

class TJaJuNiDitherer : public T5by3Ditherer {
public:
  TJaJuNiDitherer(int rowWidth, TColorLookup& lookup);

protected:
  void Distribute(int channel, int column, int error) override;
};

// Burkes: this row and the next, two pixels to each side, in 32nds.
class TBurkesDitherer : public TDitherEngine {
public:
  TBurkesDitherer(int rowWidth, TColorLookup& lookup);

  std::uint8_t DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& outRed,
                           std::uint8_t& outGreen, std::uint8_t& outBlue) override;
  void EndRow() override;

private:
  ErrorRows errors_;
};

// Stevenson-Arce: this row and the next three, three pixels to each side,
// in 200ths.
class TSteveArcheDitherer : public TDitherEngine {
public:
  TSteveArcheDitherer(int rowWidth, TColorLookup& lookup);

  std::uint8_t DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& outRed,
                           std::uint8_t& outGreen, std::uint8_t& outBlue) override;
  void EndRow() override;

private:
  ErrorRows errors_;
};

} // namespace avuz
