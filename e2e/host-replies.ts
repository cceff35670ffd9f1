// Standing in for the host on chosen commands: to hold a write back, or to
// make it fail, while every other command reaches the real host.
import type { Page, Route } from '@playwright/test';

/** Answers the matching host commands with `reply`, after `hold` settles; the others reach the host. */
export async function answerCommands(
  page: Page,
  matches: (command: string, query: string) => boolean,
  reply: { error: string } | 'pass',
  hold: Promise<unknown> = Promise.resolve(),
): Promise<{ seen: Promise<void> }> {
  let markSeen!: () => void;
  const seen = new Promise<void>((resolve) => (markSeen = resolve));
  await page.route('**/ipc', async (route: Route) => {
    const body = route.request().postDataJSON() as { cmd?: string; args?: { query?: string } } | null;
    if (!body?.cmd || !matches(body.cmd, body.args?.query ?? '')) return route.continue();
    markSeen();
    await hold;
    if (reply === 'pass') return route.continue();
    return route.fulfill({ contentType: 'application/json', body: JSON.stringify(reply) });
  });
  return { seen };
}

export function gate(): { opened: Promise<void>; open: () => void } {
  let open!: () => void;
  const opened = new Promise<void>((resolve) => (open = resolve));
  return { opened, open };
}
