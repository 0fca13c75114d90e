/**
 * Runs a benchmark's body and prints its figures whatever happens: those it gathered before a
 * failure too, followed by the failure and an error exit.
 * @param {() => Promise<void>} body
 * @param {() => void} report prints the figures gathered so far
 */
export async function reportingFigures(body, report) {
  try {
    await body();
    report();
  } catch (error) {
    report();
    console.error(error.message);
    process.exitCode = 1;
  }
}
