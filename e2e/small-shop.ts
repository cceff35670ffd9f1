// A small, realistic shop for checks that walk every page.
import { pageTable } from '../ui/shell/pages';
import type { RunningDevhost } from '../ui/tests/devhost';
import { attachStored, day, hostClient } from './host-records';

/** Every page, by its navigation label: a page added to the app is walked too. */
export const EVERY_PAGE = pageTable.map((page) => page.label);

export async function seedSmallShop(devhost: RunningDevhost): Promise<void> {
  const client = hostClient(devhost);
  const dana = await client.createStaff({ displayName: 'Dana Whitcombe', email: 'dana@calder.example', roles: ['CAE'] });
  const priya = await client.createStaff({ displayName: 'Priya Natarajan', email: 'priya@calder.example', roles: ['Staff'] });
  const yellowBook = await client.createCpeEvent(dana.id, { eventDate: day('2026-02-10'), topic: 'Yellow Book 2024', minutes: 480, category: 'Government' });
  await client.createCpeEvent(priya.id, { eventDate: day('2025-10-02'), topic: 'Data analytics', minutes: 240, category: 'General' });
  const cash = await client.createEngagement({ title: 'Cash Handling', category: 'FinancialAudit', year: 2026 });
  await client.createEngagement({ title: 'Fleet Fuel Cards', category: 'PerformanceAudit', year: 2026 });
  const deposits = await client.createFinding({ engagementId: cash.id, title: 'Unreconciled deposits', severity: 'High', identifiedAt: day('2026-03-01') });
  // Evidence kept with the records: every page walk sees files listed too.
  await attachStored(devhost, 'cpe_event', yellowBook.id, 'Yellow Book 2024 certificate.pdf', Buffer.alloc(182_000, 3));
  await attachStored(devhost, 'finding', deposits.id, 'Deposit log March 2026.xlsx', Buffer.alloc(2_400_000, 5), 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet');
}

