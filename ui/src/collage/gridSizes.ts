// The collage grid's sizes as the native menu offers them.

/** The native menu's grid-size items and the grid each stands for, in millimetres. */
export const METRIC_GRID_SIZES: Record<string, number> = {
  grid_1: 1,
  grid_2: 2,
  grid_5: 5,
  grid_10: 10,
  grid_20: 20,
  grid_50: 50,
};

export const INCH_GRID_SIZES: Record<string, number> = {
  grid_in_3: 3.175,
  grid_in_6: 6.35,
  grid_in_13: 12.7,
  grid_in_25: 25.4,
  grid_in_51: 50.8,
};

export const GRID_SIZE_IDS = [...Object.keys(METRIC_GRID_SIZES), ...Object.keys(INCH_GRID_SIZES)];
