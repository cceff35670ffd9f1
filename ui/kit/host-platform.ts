// Which system the program runs on, for the few texts that differ (installing,
// removing, the computer's name). The browser preview shows the Windows edition.
import { useEffect, useState } from 'react';
import { app, isInsideHost, type HostPlatform } from '../client/host';

/** The host's system; null while it is asked, or when it cannot say (then neither system's words show). */
export function useHostPlatform(): HostPlatform | null {
  const insideHost = isInsideHost();
  const [platform, setPlatform] = useState<HostPlatform | null>(insideHost ? null : 'windows');
  useEffect(() => {
    if (!insideHost) return undefined;
    let current = true;
    app.platform().then((found) => current && setPlatform(found), () => undefined);
    return () => {
      current = false;
    };
  }, [insideHost]);
  return platform;
}
